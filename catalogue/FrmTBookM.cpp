/*
 * Asks for one line of text, of at most 30 characters, and records in LastCommand whether it was
 * accepted. Loading presets a cancel; OK replaces it only when the text is not blank. Both
 * handlers hide the window without unloading it, which keeps the text readable for the caller.
 */
#include "catalogue/FrmTBookM.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmTBookM::FrmTBookM() : ui::Form(ui::FormKind::Dialog)
{
    auto *pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("SSPanel1"));
    pannello->setFrameShape(QFrame::StyledPanel);
    LblBookMark = new QLabel(pannello);
    LblBookMark->setObjectName(QStringLiteral("LblBookMark"));
    QFont grassetto = LblBookMark->font();
    grassetto.setBold(true);
    LblBookMark->setFont(grassetto);
    TxtBookMark = new QLineEdit(pannello);
    TxtBookMark->setObjectName(QStringLiteral("TxtBookMark"));
    // The line edit enforces the limit itself, so CmdOk_Click checks only for a blank text.
    TxtBookMark->setMaxLength(30);
    // A copy of the palette is changed and set back, so the other colours stay as they were; the
    // label's font is handled likewise.
    QPalette blu = TxtBookMark->palette();
    blu.setColor(QPalette::Text, Qt::blue);
    TxtBookMark->setPalette(blu);
    auto *dentro = new QVBoxLayout(pannello);
    dentro->addWidget(LblBookMark);
    dentro->addWidget(TxtBookMark);

    CmdOk = new QPushButton(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(pannello);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);
    setMinimumSize(ui::toPixels(4635), ui::toPixels(1545));

    connect(CmdOk, &QPushButton::clicked, this, &FrmTBookM::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmTBookM::CmdAnnulla_Click);
    new TastiDialogo(this, CmdOk, nullptr);
}

void FrmTBookM::Form_Load()
{
    // Closing the window without a button must read as a cancel.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(343));
    LblBookMark->setText(MainApi::Testo(582));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(44));
}

void FrmTBookM::CmdOk_Click()
{
    // A blank text leaves the window open without a message. Trimming serves this test only: the
    // caller reads the text with its outer blanks.
    if (TxtBookMark->text().trimmed().isEmpty())
        return;
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmTBookM::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}
