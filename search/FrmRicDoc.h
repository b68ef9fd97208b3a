// FrmRicDoc: the search dialog. One shared instance, loaded hidden when an archive is opened and
// kept loaded until its close box is used; the main window shows it modal. Its four tabs gather
// the criteria (catalogue keys; protocol data and dates; free words; full text), its boxes check
// and tidy what is typed, and its search hands the criteria in one value to the search engine.
// The catalogue pickers answer into it through Ritorno.
#pragma once

#include "common/FinestraElenco.h"
#include "platform/ui/Forms.h"
#include "search/Criteri.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class FrmRicDoc : public ui::Form, public RitornoScelta
{
    Q_OBJECT
public:
    FrmRicDoc();

    // What the search engine asks of the dialog: show "search within the result" once a
    // search has shown results, and show the dialog again, modal, when a search found nothing.
    void MostraSubRicerca(bool Visibile);
    void MostraDiNuovo();

    // Runs a search: "I" new, "S" within the result of the grid activated last.
    void Ricerca(const QString &Modo);
    // Checks the unit box against the unit picked and turns the typed catalogue names into
    // codes; false (after message 429) stops the search.
    bool CtrlRicerca();
    // The criteria as the boxes and codes give them now (the ranges put in order first and
    // CtrlRicerca run before, as Ricerca does).
    CriteriRicerca Criteri(const QString &Modo) const;
    // The full-text criterion from the six full-text boxes: each term joined to the terms before
    // it by the operator of the list beside the box above, quoted (in its box too) unless it
    // holds an operator or is closed by brackets or quotes already. Kept in
    // Generiche::CriterioFullText as well.
    QString DecodificaTesto();
    // The full-text wizard's answer: the criterion goes into the first full-text box, and the
    // edit button becomes available.
    void RiceviCriterio(const QString &Criterio);
    // The full-text tab's advanced mode: the whole criterion in the first box, written with the
    // wizard.
    bool ModoAvanzato() const;
    void Ritorno(const QString &Testo, const QString &Argomento,
                 const QVariant &Codice = QVariant()) override;

    // Buttons.
    void CmdOk_Click();
    void CmdSubRicerca_Click();
    void CmdAnnulla_Click();
    void CmdAzzera_Click();
    void CmdProprietario_Click();
    void CmdSCartella_Click();
    void CmdTipo_Click();
    void Cmdautore_Click();
    void CmdDispositivo_Click();
    void CmbAvanzata_Click();
    void cmdModifica_Click();
    void TxtfullText_Change(int Index);

    // Field checks: the key filter of the number boxes (0: the character is dropped), and what
    // leaving a box does.
    static int FiltroCifre(int KeyAscii);
    void Protocollo_TB_LostFocus(int Index);
    void Anno_MEB_LostFocus(int Index);
    void DocData_MEB_LostFocus(int Index);
    void DocNumero_TB_LostFocus(int Index);
    void DocSerie_TB_LostFocus(int Index);
    void DataEmissione_MEB_LostFocus(int Index);
    void DataRicezione_MEB_LostFocus(int Index);
    void TxtSerie_LostFocus();
    void Mittente_TB_LostFocus();
    void Destinatario_TB_LostFocus();
    // False when the box was refused (message 180); the focus goes back to it.
    bool TxtCommento_LostFocus(int Index);

    // The codes found by the last check or picker answer.
    std::int32_t CodAutoreCorrente() const { return CodAutore; }
    std::int32_t CodUnitaCorrente() const { return CodUnita; }

    QTabWidget *SSTab1 = nullptr;
    QCheckBox *ChkCollegati = nullptr;
    QPushButton *CmdSubRicerca = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAzzera = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    // Tab 0: catalogue keys.
    QLabel *LblProprietario = nullptr, *Label3 = nullptr, *LblTipo = nullptr, *LblAutore = nullptr,
           *Label2 = nullptr;
    QLineEdit *TxtCartella = nullptr, *TxtSCartella = nullptr, *TxtTipoDocumento = nullptr,
              *TxtAutore = nullptr, *TxtDispositivo = nullptr;
    QPushButton *CmdProprietario = nullptr, *CmdSCartella = nullptr, *CmdTipo = nullptr,
                *Cmdautore = nullptr, *CmdDispositivo = nullptr;
    // Tab 1: protocol data and dates.
    std::array<QGroupBox *, 7> Frame{}; // 1 to 6
    std::array<QLabel *, 12> Label1{};  // 1 to 5 "from", 7 to 11 "to"
    std::array<QLineEdit *, 2> Anno_MEB{};
    std::array<QLineEdit *, 2> Protocollo_TB{};
    QLineEdit *TxtSerie = nullptr;
    std::array<QLineEdit *, 2> DocData_MEB{};
    std::array<QLineEdit *, 2> DocNumero_TB{};
    std::array<QLineEdit *, 4> DocSerie_TB{}; // 2 and 3
    std::array<QLineEdit *, 2> DataEmissione_MEB{};
    std::array<QLineEdit *, 2> DataRicezione_MEB{};
    QLineEdit *Mittente_TB = nullptr, *Destinatario_TB = nullptr;
    // Tab 2: free words.
    std::array<QLineEdit *, 6> TxtCommento{};
    std::array<QComboBox *, 5> List{};
    QComboBox *CmbChiavi = nullptr;
    QLabel *LblCombinazione = nullptr;
    // Tab 3: full text.
    std::array<QLineEdit *, 6> TxtfullText{};
    std::array<QComboBox *, 5> CmbFullText{};
    QComboBox *CmbChiavi2 = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr;
    QPushButton *CmbAvanzata = nullptr, *cmdModifica = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

private:
    void aggiornaVisibili();
    // What each of the boxes handled by the focus rules is.
    void lasciata(QObject *casella);
    void mettiInOrdine();
    // Shows the full-text wizard on `Criterio`, modal over the main window (with the hourglass
    // while it loads).
    void apriProcedura(const QString &Criterio, bool Clessidra);

    std::int32_t CodAutore = 0;
    std::int32_t CodTipoDocumento = 0;
    QString CodCartella = QStringLiteral("0");
    QString TipoCartella;
    std::int32_t CodScartella = 0;
    std::int32_t CodUnita = 0;
    QWidget *paginaFullText_ = nullptr;
};
