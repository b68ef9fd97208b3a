// FRMVWTESTO: the text window of the text tool. It asks for the one line of text that the tool
// writes and lets the user pick its font; OK (or Enter) confirms the text, Exit puts the image
// window back on the arrow.
#pragma once

#include "platform/ui/Forms.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class FRMVWTESTO : public ui::Form
{
    Q_OBJECT
public:
    FRMVWTESTO();

    QGroupBox *Frame1 = nullptr;
    QPlainTextEdit *Testoperviewer = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLabel *Esempiofont = nullptr;
    QPushButton *mbOK = nullptr;
    QPushButton *mbFonts = nullptr;
    QPushButton *mbAnnulla = nullptr;

    // Shows the window modal and gives the text last confirmed (kept from one showing to the
    // next).
    static QString mostra();
    // Forgets the text last confirmed (a new session of the program).
    static void azzera() { TestoConfermato.clear(); }

    void mbOK_Click();
    void mbFonts_Click();
    void mbAnnulla_Click();

protected:
    void Form_Load() override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void mostraCarattere();
    static QString TestoConfermato;
};
