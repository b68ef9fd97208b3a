// FrmImpostazioni: the settings form, a child window of the main window. It edits a copy: the
// controls are filled from the running settings at load, and only OK, once every check passed
// (a four-digit protocol year, the numbering scope, a register with a scope), applies them to the
// module variables and stores them. Esci and closing change nothing. Tab 0 is the list of
// archives, whose pop-up commands (the main window's mnupopup5) act on the entry under the last
// mouse press.
#pragma once

#include "common/Menu.h"
#include "platform/ui/Forms.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class FrmImpostazioni : public ui::Form
{
    Q_OBJECT
public:
    FrmImpostazioni();

    QTabWidget *TabOpzioni = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    // Tab 0
    QTreeWidget *ListView1 = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *LblTemporaneo = nullptr;
    QLineEdit *TxtTmp = nullptr;
    QPushButton *CmdTmp = nullptr;
    QCheckBox *chkSiKey = nullptr;
    // Tab 1 (hidden)
    QComboBox *CmbExt = nullptr;
    QPushButton *CmdAggiungi = nullptr;
    QPushButton *CmdRimuovi = nullptr;
    QCheckBox *ChkOpzEst[3] = {};
    QCheckBox *ChkDocAcq = nullptr;
    QCheckBox *ChkMantieni = nullptr;
    // Tab 2
    QCheckBox *ChkBarraStato = nullptr;
    QCheckBox *ChkLoadImage = nullptr;
    QCheckBox *ChkUndoImmagine = nullptr;
    QGroupBox *Frame2 = nullptr;
    QCheckBox *chkAutoThumb = nullptr;
    QRadioButton *optDimThumb[3] = {};
    // Tab 3
    QRadioButton *ChkCompatta[3] = {};
    QRadioButton *ChkCripta[3] = {};
    // Tab 4 (hidden)
    QCheckBox *ChkReindex = nullptr;
    QRadioButton *optItaliano = nullptr;
    QRadioButton *OptEnglish = nullptr;
    QRadioButton *OptFrench = nullptr;
    QRadioButton *OptDeutch = nullptr;
    QRadioButton *OptSpan = nullptr;
    QCheckBox *ChkLancio = nullptr;
    // Tab 5
    QCheckBox *ChkComprimi = nullptr;
    QCheckBox *ChkEliminaOrig = nullptr;
    QCheckBox *ChkVolumimult = nullptr;
    QLineEdit *TxtVolumeSize = nullptr;
    QLabel *lblDimensioni = nullptr;
    QCheckBox *ChkOverWritePrompt = nullptr;
    QCheckBox *ChkOverWriteold = nullptr;
    QCheckBox *ChkIgnoreOffLine = nullptr;
    // Tab 6
    QCheckBox *ChkAttivaProtocollo = nullptr;
    QGroupBox *FrmProtocollo = nullptr;
    QRadioButton *OptNumera[3] = {};
    QCheckBox *ChkAutoProtocollo = nullptr;
    QLabel *LblAnno = nullptr;
    QLineEdit *MskAnno = nullptr;
    QLabel *lblSerie = nullptr;
    QLineEdit *TxtSerie = nullptr;

    // The archive list's current entry at load (1-based), 0 when none is current.
    std::int16_t IndiceCorrente = 0;

    // Shows the protocol page from the protocol variables (also after the archive reopened).
    void SettaPaginaProtocollo();

    // The archive pop-up's commands, on the entry under the last mouse press.
    void CreaArchivio();
    void CreaArchivioServer();
    void EliminaArchivio();
    void CercaArchivio();
    void ImpostaArchivioCorrente();
    void InfoArchivio();
    // On a server archive: lets another user of the server open it (MainDb::AggiungiUtenteServer).
    void AggiungiUtenteServer();
    // The entry under the last mouse press (nullptr: none), and how a press picks it.
    QTreeWidgetItem *Evidenziato() const { return evidenziato_; }
    void ListView1_MouseDown(Qt::MouseButton button, const QPoint &pos);

    void CmdOk_Click();
    void CmdAnnulla_Click();
    void CmdTmp_Click();
    void CmdAggiungi_Click();
    void CmdRimuovi_Click();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void caricaElenco();
    void aggiungiVoce(int slot, const QString &descrizione, bool corrente);
    void mostraDove(QTreeWidgetItem *voce, const QString &cartella);
    void segnaCorrente(QTreeWidgetItem *voce);
    void ListView1_AfterLabelEdit(QTreeWidgetItem *voce);
    void AbilitaProtocollo(bool Abilita);
    void MostraNumerazione();
    int slotEvidenziato() const;
    // The folder of the entry under the last mouse press (empty: none).
    QString cartellaEvidenziata() const;
    bool salva();

    QString cartellaCaricata_;
    QString cartellaScelta_;
    QTreeWidgetItem *evidenziato_ = nullptr;
    bool riempiendo_ = false;
};
