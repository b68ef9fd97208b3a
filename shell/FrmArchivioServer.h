// FrmArchivioServer: asks for the server of an archive (host, port, database, user) and, for a new
// archive, its folder, which every workstation must reach (the documents, the full-text index and
// the links to the server lie there). The password is never asked: libpq reads it from the user's
// PostgreSQL password file. The caller calls Chiedi; it gives the server name (and fills Cartella)
// or an empty text when the user cancelled.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class FrmArchivioServer : public ui::Form
{
    Q_OBJECT
public:
    FrmArchivioServer();

    QLabel *LblHost = nullptr;
    QLineEdit *TxtHost = nullptr;
    QLabel *LblPorta = nullptr;
    QSpinBox *TxtPorta = nullptr;
    QLabel *LblDatabase = nullptr;
    QLineEdit *TxtDatabase = nullptr;
    QLabel *LblUtente = nullptr;
    QLineEdit *TxtUtente = nullptr;
    QLabel *LblCartella = nullptr;
    QLineEdit *TxtCartella = nullptr;
    QPushButton *CmdCartella = nullptr;
    QLabel *LblPassword = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QString LastCommand;
    QString Cartella;

    // Shows the dialog modal, with the folder's row when `conCartella`; the server name, or an
    // empty text on Cancel.
    QString Chiedi(bool conCartella);
    // Shows or hides the folder's row.
    void MostraCartella(bool conCartella);

    void CmdOk_Click();
    void CmdAnnulla_Click();
    void CmdCartella_Click();

protected:
    void Form_Load() override;

private:
    QString server_;
    bool conCartella_ = true;
};
