// FrmLDir: chooses the folder of an existing archive among this machine's mounts. The caller sets
// the starting folder (ImpostaCartella), shows it modal, then reads LastCommand ("OK" or
// "ANNULLA") and Percorso. OK is taken only in a folder that holds velmora32.mdb.
#pragma once

#include "platform/ui/Forms.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class FrmLDir : public ui::Form
{
    Q_OBJECT
public:
    FrmLDir();

    QLabel *LblDir = nullptr;
    QListWidget *Dir1 = nullptr; // the folder's subfolders, ".." first
    QComboBox *Drive1 = nullptr; // the mounts
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QString LastCommand;
    QString Percorso;

    // The directory list's folder.
    QString Cartella() const { return cartella_; }
    void ImpostaCartella(const QString &cartella);

    void CmdOk_Click();
    void CmdAnnulla_Click();
    void Drive1_Change();

protected:
    void Form_Load() override;

private:
    QString cartella_;
};
