/*
 * Puts a three-way question beside a list and keeps the answer as a string in LastCommand. The
 * form builds the label and the list but puts nothing in them: Situazione only composes the text
 * for the label, and the rows must come from outside. Form_Load presets the skip answer, and each
 * button stores its own and hides the form, so the list's selection can still be read.
 */
#include "printouts/FrmTOpz.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FrmTOpz::FrmTOpz() : ui::Form(ui::FormKind::Dialog)
{
    LblSit = new QLabel(this);
    LblSit->setObjectName(QStringLiteral("LblSit"));
    FrmStory = new QListWidget(this);
    FrmStory->setObjectName(QStringLiteral("FrmStory"));
    CmdOk = new QPushButton(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdNuovo = new QPushButton(this);
    CmdNuovo->setObjectName(QStringLiteral("CmdNuovo"));
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(LblSit);
    colonna->addWidget(FrmStory);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    for (QPushButton *b : {CmdOk, CmdNuovo, CmdAnnulla})
        riga->addWidget(b);
    colonna->addLayout(riga);
    // At 96 dpi this is 400 by 267 pixels, since 4000 / 15 is about 266.7 and rounds up.
    setMinimumSize(ui::toPixels(6000), ui::toPixels(4000));

    connect(CmdOk, &QPushButton::clicked, this, &FrmTOpz::CmdOk_Click);
    connect(CmdNuovo, &QPushButton::clicked, this, &FrmTOpz::CmdNuovo_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmTOpz::CmdAnnulla_Click);
    new TastiDialogo(this, CmdOk, nullptr);
}

void FrmTOpz::Form_Load()
{
    // Skipping is the preset, so a window left without pressing a button does not read as a choice
    // of folder.
    LastCommand = QStringLiteral("SALTA");
    setCaption(QString());
    CmdOk->setText(MainApi::Testo(74));
    CmdNuovo->setText(MainApi::Testo(73));
    CmdAnnulla->setText(MainApi::Testo(91));
}

QString FrmTOpz::Situazione(int caso, const QString &codice, const QString &descrizione)
{
    // The text numbers for OK, new and skip are 826, 828, 831 in case 1; 827, 829, 832 in case 2;
    // and 827, 830, 831 in case 3. Any other value of caso is treated like case 3.
    const int ok = caso == 1 ? 826 : 827;
    const int nuovo = caso == 1 ? 828 : caso == 2 ? 829 : 830;
    const int salta = caso == 2 ? 832 : 831;
    // Text 825 is joined directly to the code, so any space between them must be part of that
    // text. The result is four lines, each ending in a newline.
    return MainApi::Testo(825) + codice + QLatin1Char(' ') + descrizione + QLatin1Char('\n') +
           MainApi::Testo(ok) + QLatin1Char('\n') + MainApi::Testo(nuovo) + QLatin1Char('\n') +
           MainApi::Testo(salta) + QLatin1Char('\n');
}

void FrmTOpz::CmdOk_Click()
{
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmTOpz::CmdNuovo_Click()
{
    LastCommand = QStringLiteral("NUOVO");
    Hide();
}

void FrmTOpz::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("SALTA");
    Hide();
}
