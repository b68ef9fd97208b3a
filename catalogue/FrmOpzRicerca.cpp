/*
 * Asks for a kind of search and a text, and leaves the outcome in LastCommand. Loading presets a
 * cancel, then the button handlers record the choice and hide the window without unloading it, so
 * the caller can still read both fields afterwards.
 */
#include "catalogue/FrmOpzRicerca.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmOpzRicerca::FrmOpzRicerca() : ui::Form(ui::FormKind::Dialog)
{
    // Returns a plain QWidget pointer, hence the casts below; each cast must name the type just
    // created.
    auto nome = [](QWidget *w, const char *n) {
        w->setObjectName(QString::fromLatin1(n));
        return w;
    };
    Label1 = static_cast<QLabel *>(nome(new QLabel(this), "Label1"));
    CmbRicerca = static_cast<QComboBox *>(nome(new QComboBox(this), "CmbRicerca"));
    CmbRicerca->setEditable(false);
    Label2 = static_cast<QLabel *>(nome(new QLabel(this), "Label2"));
    TxtRicerca = static_cast<QLineEdit *>(nome(new QLineEdit(this), "TxtRicerca"));
    CmdAnnulla = static_cast<QPushButton *>(nome(new QPushButton(this), "CmdAnnulla"));
    CmdOk = static_cast<QPushButton *>(nome(new QPushButton(this), "CmdOk"));
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(Label1);
    colonna->addWidget(CmbRicerca);
    colonna->addWidget(Label2);
    colonna->addWidget(TxtRicerca);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdAnnulla);
    riga->addWidget(CmdOk);
    colonna->addLayout(riga);
    resize(ui::toPixels(3645), ui::toPixels(2280));

    connect(CmdOk, &QPushButton::clicked, this, &FrmOpzRicerca::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmOpzRicerca::CmdAnnulla_Click);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
}

void FrmOpzRicerca::Form_Load()
{
    // Preset so that closing the window without either button reads as a cancel, and so that an OK
    // from an earlier use does not linger after a new load.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(447));
    Label1->setText(MainApi::Testo(587));
    Label2->setText(MainApi::Testo(583));
    CmdAnnulla->setText(MainApi::Testo(44));
    CmdOk->setText(MainApi::Testo(74));
}

void FrmOpzRicerca::CmdOk_Click()
{
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmOpzRicerca::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}
