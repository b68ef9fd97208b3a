/*
 * Puts one question with five possible answers and returns the answer as a number. Message fills
 * in the texts and blocks in the modal Show; a button's click handler passes its code to risposta,
 * which stores it in risultato_ and hides the window, so that Message goes on and returns it. The
 * window is hidden, not unloaded, between questions, and Message itself sets its buttons back.
 */
#include "shell/FrmDialogScegli.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FrmDialogScegli::FrmDialogScegli() : ui::Form(ui::FormKind::Dialog)
{
    // A fixed border and no control box: only the buttons close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    LblMessaggio = new QLabel(this);
    LblMessaggio->setObjectName(QStringLiteral("LblMessaggio"));
    LblMessaggio->setWordWrap(true);
    QFont grassetto = LblMessaggio->font();
    grassetto.setBold(true);
    LblMessaggio->setFont(grassetto);

    auto pulsante = [this](const char *nome) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    CmdSi = pulsante("CmdSi");
    CmdSiTutti = pulsante("CmdSiTutti");
    CmdNo = pulsante("CmdNo");
    CmdNoTutti = pulsante("CmdNoTutti");
    CmdAnnulla = pulsante("CmdAnnulla");
    // Form_Load sets the other four captions and leaves this one; the ampersand makes Alt+N its
    // shortcut.
    CmdNo->setText(QStringLiteral("&No"));

    auto *colonna = new QVBoxLayout(this);
    // Stretch 1 gives the message the spare height, so a long text wraps above the row of buttons.
    colonna->addWidget(LblMessaggio, 1);
    auto *riga = new QHBoxLayout;
    for (QPushButton *b : {CmdSi, CmdSiTutti, CmdNo, CmdNoTutti, CmdAnnulla})
        riga->addWidget(b);
    colonna->addLayout(riga);
    setMinimumSize(ui::toPixels(5025), ui::toPixels(1395));

    connect(CmdSi, &QPushButton::clicked, this, &FrmDialogScegli::CmdSi_Click);
    connect(CmdSiTutti, &QPushButton::clicked, this, &FrmDialogScegli::CmdSiTutti_Click);
    connect(CmdNo, &QPushButton::clicked, this, &FrmDialogScegli::CmdNo_Click);
    connect(CmdNoTutti, &QPushButton::clicked, this, &FrmDialogScegli::CmdNoTutti_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmDialogScegli::CmdAnnulla_Click);
    // Enter answers yes; Esc does nothing, as no button is the cancel button.
    new TastiDialogo(this, CmdSi, nullptr);
}

void FrmDialogScegli::Form_Load()
{
    risultato_ = 0;
    CmdSiTutti->setText(MainApi::Testo(957));
    CmdSi->setText(MainApi::Testo(956));
    CmdNoTutti->setText(MainApi::Testo(958));
    CmdAnnulla->setText(MainApi::Testo(25));
}

// Other unload modes pass, so the program itself can still close the form.
void FrmDialogScegli::Form_QueryUnload(int &Cancel, int UnloadMode)
{
    // The window has no control box: the user cannot close it past its buttons.
    if (UnloadMode == ui::vbFormControlMenu)
        Cancel = 1;
}

std::int16_t FrmDialogScegli::Message(const QString &Titolo, const QString &Messaggio)
{
    setCaption(Titolo);
    LblMessaggio->setText(Messaggio);
    CmdSi->setFocus();
    Show(ui::vbModal);
    // Enabled after Show returns, not before it, as a caller's disabling must hold while the
    // question is open.
    for (QPushButton *b : {CmdSi, CmdSiTutti, CmdNo, CmdNoTutti, CmdAnnulla})
        b->setEnabled(true);
    return risultato_;
}

// The code is stored before Hide, which ends the wait in Message: a click on CmdNoTutti runs
// risposta(3) and Message returns 3.
void FrmDialogScegli::risposta(std::int16_t codice)
{
    risultato_ = codice;
    Hide();
}

void FrmDialogScegli::CmdSi_Click()
{
    risposta(0);
}

void FrmDialogScegli::CmdSiTutti_Click()
{
    risposta(1);
}

void FrmDialogScegli::CmdNo_Click()
{
    risposta(2);
}

void FrmDialogScegli::CmdNoTutti_Click()
{
    risposta(3);
}

void FrmDialogScegli::CmdAnnulla_Click()
{
    risposta(4);
}
