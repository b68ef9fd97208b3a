/*
 * Asks for a password typed twice, with both entries masked. ChiediNuova runs the whole exchange:
 * it creates the dialog, waits in the modal Show, copies the outcome into a RispostaPassword and
 * unloads the form. The button handlers talk to it through LastCommand alone, and they hide the
 * form instead of unloading it because the entries are read afterwards.
 */
#include "access/PassWord.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PassWord::PassWord() : ui::Form(ui::FormKind::Dialog)
{
    auto etichetta = [this](const char *nome) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    // Both boxes share one limit, so the same long text is cut alike in each: of 20 pasted
    // characters the first 15 stay in both, and the two entries still match.
    auto casella = [this](const char *nome) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setMaxLength(15);
        t->setEchoMode(QLineEdit::Password);
        return t;
    };
    auto pulsante = [this](const char *nome) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    LblPassword = etichetta("LblPassword");
    LblVerificaPassword = etichetta("LblVerificaPassword");
    TxtPassword = casella("TxtPassword");
    TxtVerifica = casella("TxtVerifica");
    LblInfo = etichetta("LblInfo");
    CmdAiuto = pulsante("CmdAiuto");
    CmdAnnulla = pulsante("CmdAnnulla");
    CmdOk = pulsante("CmdOk");

    auto *griglia = new QGridLayout;
    griglia->addWidget(LblPassword, 0, 0);
    griglia->addWidget(TxtPassword, 0, 1);
    griglia->addWidget(LblVerificaPassword, 1, 0);
    griglia->addWidget(TxtVerifica, 1, 1);
    auto *colonna = new QVBoxLayout(this);
    colonna->addLayout(griglia);
    colonna->addWidget(LblInfo);
    colonna->addStretch();
    auto *riga = new QHBoxLayout;
    riga->addWidget(CmdAiuto);
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);
    setMinimumSize(ui::toPixels(4800), ui::toPixels(1900));

    connect(CmdOk, &QPushButton::clicked, this, &PassWord::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &PassWord::CmdAnnulla_Click);
    connect(CmdAiuto, &QPushButton::clicked, this, &PassWord::CmdAiuto_Click);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
}

void PassWord::Form_Load()
{
    // Starts as cancel so that a window closed without either button is not taken for a confirmed
    // password.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(459));
    LblPassword->setText(MainApi::Testo(460));
    LblVerificaPassword->setText(MainApi::Testo(617));
    CmdAiuto->setText(MainApi::Testo(5));
    CmdAnnulla->setText(MainApi::Testo(25));
    CmdOk->setText(MainApi::Testo(74));
    CmdOk->setDefault(true);
}

// The flag is true just for OK; after a cancel the texts typed so far are still returned, so the
// flag has to be tested first. The entries come back as typed, neither compared nor checked for
// being empty, which is left to the receiver.
Generiche::RispostaPassword PassWord::ChiediNuova()
{
    PassWord *dialogo = ui::Forms::create<PassWord>();
    dialogo->Show(ui::vbModal);
    // The texts are copied out before Unload, since the boxes belong to the dialog.
    Generiche::RispostaPassword r{dialogo->LastCommand == QLatin1String("OK"),
                                  dialogo->TxtPassword->text(), dialogo->TxtVerifica->text()};
    dialogo->Unload();
    return r;
}

// Hiding ends the modal Show, and ChiediNuova goes on from there with the boxes still filled.
void PassWord::CmdOk_Click()
{
    LastCommand = QStringLiteral("OK");
    Hide();
}

void PassWord::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}

// Leaves LastCommand and both entries untouched, so the user returns to the dialog where it was.
void PassWord::CmdAiuto_Click()
{
    ui::MsgBox(MainApi::Testo(253), ui::vbQuestion, ui::ProductName);
}
