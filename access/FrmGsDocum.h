// FrmGsDocum: everything the archive knows about one document, with its catalogue data (title,
// author, type, comment) to change and the state of its stored file (compressed, encrypted, in the
// full-text index) to change by its boxes.
#pragma once

#include "common/FinestraElenco.h"
#include "platform/ui/Forms.h"

#include <cstdint>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace velmora::fulltext
{
class MotoreFullText;
}

class FrmGsDocum : public ui::Form, public RitornoScelta
{
    Q_OBJECT
public:
    FrmGsDocum();
    ~FrmGsDocum() override;

    QTabWidget *Tab = nullptr;
    // Tab 0
    QLabel *LblDtCreaz = nullptr;
    QLineEdit *LblDtCreazione = nullptr;
    QLabel *LblDsDtUltLettura = nullptr;
    QLineEdit *LblDtUltLettura = nullptr;
    QGroupBox *FrmTipo = nullptr;
    QLabel *LblDsPercorso = nullptr;
    QLineEdit *LblPercorso = nullptr;
    QLabel *LblTipoDrv = nullptr;
    QLineEdit *LblDsTipoDrv = nullptr;
    QLabel *LblLabel = nullptr;
    QLineEdit *LblDsLabel = nullptr;
    QLabel *LblUnita = nullptr;
    QLineEdit *LblDsUnita = nullptr;
    QCheckBox *ChkCompatta = nullptr;
    QCheckBox *ChkCriptato = nullptr;
    QCheckBox *ChkIndicizza = nullptr;
    QPushButton *CmdTrova = nullptr;
    // Tab 1
    QPlainTextEdit *TxtCommento = nullptr;
    // Tab 2
    QLabel *Label1 = nullptr;
    QLineEdit *LblCodice = nullptr;
    QLabel *LblTitolo = nullptr;
    QLineEdit *TxtTitolo = nullptr;
    QLabel *LblProprietario = nullptr;
    QLineEdit *LblCartella = nullptr;
    QLabel *LblDsSCartella = nullptr;
    QLineEdit *LblSottoCartella = nullptr;
    QLabel *LblDsAutore = nullptr;
    QLineEdit *TxtAutore = nullptr;
    QPushButton *CmdAutore = nullptr;
    QLabel *LblDataDocumento = nullptr;
    QLineEdit *LblDtDocumento = nullptr;
    QLabel *LblTipo = nullptr;
    QLineEdit *TxtTipoDocumento = nullptr;
    QPushButton *CmdTipo = nullptr;

    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    // The dialog's state, set again by each PrendiDocum.
    std::int32_t CodiceDocumento = 0;
    QString TestoCodice;
    QString PercorsoFile; // the located file; kept from the last document when not located
    bool StatoCompattato = false;
    bool StatoCriptato = false;
    bool StatoIndicizzato = false;
    std::int32_t CodiceFullText = 0;
    QString ModoCollegamento; // "O" a linked copy, "L" a document with linked copies
    QString TestoTrovaOriginale;
    QString TestoTrovaCollegati;

    // Loads the document into the dialog: locates its file through document access ("C"), fills
    // the catalogue data, the link mode, the file's protection and its index state (read without
    // taking the index for writing). The caller then shows the dialog modal.
    void PrendiDocum(std::int32_t Codice);
    // The author and document-type pickers' answer ("DEFAULT" counts as empty).
    void Ritorno(const QString &Testo, const QString &Argomento,
                 const QVariant &Codice = QVariant()) override;

    void CmdAutore_Click();
    void CmdTipo_Click();
    void CmdTrova_Click();
    void CmdAnnulla_Click();
    // Stores the catalogue data, then changes the file's encryption and compression and its index
    // state as the boxes ask, each after its question. Every failed step is told; the recorded
    // states are read again after each file step, so a second OK repeats nothing.
    void CmdOk_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;

private:
    void azzera();
    velmora::fulltext::MotoreFullText &motore();
    void statoIndice();
    // The full-text step of OK: false when the dialog stays open.
    bool aggiornaIndice();
    std::unique_ptr<velmora::fulltext::MotoreFullText> Motore;
};
