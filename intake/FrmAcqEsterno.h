// FrmAcqEsterno: the archiving window. A child window of the main window that shows one file with
// the catalogue data it is to be archived under; OK runs the checks (ControlliIntake.h) and the
// intake transaction (TransazioneIntake.h), the same ones the explorer's batch runs. The scan
// editor opens it on its file (DaScansione: it closes itself after OK); a file the explorer hands
// it through AcqDaExplorer is answered through the road intake::strade().RitornoExplorer
// (intake/Strade.h).
//
// The checks and the transaction examine the file in TxtPercorso themselves, so a file examined
// elsewhere in between (another document opened) changes nothing here.
#pragma once

#include "intake/ControlliIntake.h"
#include "intake/TransazioneIntake.h"
#include "platform/ui/Forms.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class FrmAcqEsterno : public ui::Form
{
    Q_OBJECT
public:
    FrmAcqEsterno();

    QLineEdit *TxtPercorso = nullptr;
    QLineEdit *TxtTitolo = nullptr;
    QLineEdit *TxtCartella = nullptr;
    QLineEdit *TxtSCartella = nullptr;
    QLineEdit *TxtTipoDocumento = nullptr;
    QLineEdit *TxtAutore = nullptr;
    QPlainTextEdit *TxtCommento = nullptr;
    QLineEdit *MskDtDoc = nullptr;
    QLineEdit *MskDtCreaz = nullptr;
    QLabel *LblDsUnita = nullptr;
    QLabel *LblDsLabel = nullptr;
    QLabel *LblDsTipoDrv = nullptr;
    QCheckBox *ChkCompatta = nullptr;
    QCheckBox *ChkCriptato = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *cmdIndietro = nullptr;
    QPushButton *cmdAvanti = nullptr;

    // Skip the folder and subfolder checks (the unit is always looked up); cleared when the
    // window is activated.
    bool SaltaControlli = false;
    // Opened by the scan editor: the window closes itself after each OK whose checks passed.
    bool DaScansione = false;
    // Driven by another window (AcqDaExplorer): OK answers it and only hides this window.
    bool daExplorer = false;
    // The batch log: when set, WriteMessLog writes its line there instead of showing a box.
    std::function<void(const QString &riga)> LogNumber;

    // Prepares the window for one file on behalf of the explorer window `NomeForm`, which is
    // answered through the road intake::strade().RitornoExplorer and enabled again when this window
    // closes.
    void AcqDaExplorer(QWidget *NomeForm, const QString &Filename, const QString &Cartella,
                       const QString &SCartella);
    void AzzeraTextBox();
    // Locks (false) or unlocks the data boxes.
    void AbDisabilita(bool Azione);
    bool Controlla(bool DaOleDrop);
    std::int32_t Acquisisci(const QString &Percorso, std::int32_t &NrProtocollo);
    // A catalogue picker's answer: "CARTELLA", "AUTORE", "DOCUMENTO", "SOTTOCARTELLA".
    void Ritorno(QString Testo, const QString &argomento, std::int32_t codice);
    // Proposes folder, document type and title from the file in TxtPercorso; a box that holds
    // text keeps it.
    void ImpostaKey();
    // Ticks ChkCompatta and ChkCriptato when the file is already compressed or encrypted.
    void StatoFile();
    void WriteMessLog(const QString &Stringa);

    // The files of list mode (Indietro and Avanti step through them); empty: one file.
    QStringList ElencoFile;
    int IndiceFile = 1;
    int UltimoArchiviato = 0;

    // The intake state the checks prepared (AutoTdocumento included).
    const intake::StatoIntake &Stato() const { return stato_; }

    void CmdOk_Click();
    void CmdAvanti_Click();
    void CmdIndietro_Click();
    void TxtTitolo_LostFocus();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    intake::StatoIntake stato_;
    QPointer<QWidget> NomeForm;
    intake::LuogoFile luogo_; // the file in TxtPercorso as ImpostaKey examined it

    intake::DatiIntake dati(const QString &percorso) const;
    void passo();
    void mostraUnita(const intake::LuogoFile &luogo);
};
