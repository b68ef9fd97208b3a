// FrmDatiAggiuntivi: the register window, a child window of the main window. It edits the
// protocol numbers and the additional data of the documents selected in the explorer when it was
// opened (ModDatiAgg::ApriDatiAggiuntivi), whose codes are in its selection table NomeTemp of the
// work database. Above the tabs three options filter them: documents without a protocol (a
// Protocolli row numbered 0 counts as none), numbered documents, all. Tab 0 edits one document at
// a time, tab 1 numbers and writes many at once, tab 2 writes the register's printouts to
// stampa.txt in the user's temporary folder and shows them in a text viewer.
//
// With the register off (scope 3, or not active) the window edits additional data only: the
// protocol boxes are disabled and every selected document is listed.
//
// The window holds the counter cursor (ModDatiAgg::ContatoriProtocollo) while it is open, so no
// other program can number meanwhile; a numbered batch of this program shares it.
#pragma once

#include "platform/ui/Forms.h"

#include <QList>

#include <cstdint>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QEvent;

namespace image
{
class ImageView;
}
namespace registro
{
class CasellaData;
}
namespace ModDatiAgg
{
class ContatoriProtocollo;
}

class FrmDatiAggiuntivi : public ui::Form
{
    Q_OBJECT
public:
    FrmDatiAggiuntivi();
    ~FrmDatiAggiuntivi() override;

    QString NomeTemp;               // the selection table of this opening, "Temp<n>"
    QString Cartella;               // the explorer node's folder code, trimmed
    std::int32_t SottoCartella = 0; // its subfolder code, 0 for none
    QString TipoCartella;           // its folder kind
    bool ThumbOn = false;           // thumbnails can be drawn (Generiche::ThumbnailAttivi)

    // The counter cursor, held for as long as the window is open.
    std::unique_ptr<ModDatiAgg::ContatoriProtocollo> Contatori;

    // The kind of printout: 0 numbers not used, 1 the selected documents, 2 a range.
    std::int16_t SceltaStampa = 0;
    // A left button was pressed in Lista or Lista2 and no drag started from it yet.
    bool InTrascinamento = false;

    // --- Controls ---
    QRadioButton *OptOpzioni[3] = {};
    QTabWidget *SSTab1 = nullptr;
    // Tab 0
    QTreeWidget *ListView1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *MskNrProtocollo = nullptr;
    QLineEdit *TxtSerie = nullptr;
    QLineEdit *MskAnno = nullptr;
    QLineEdit *DocNumero_TB = nullptr;
    QLineEdit *DocSerie_TB = nullptr;
    registro::CasellaData *DocData_MEB = nullptr;
    QLineEdit *DocUbicazione_TB = nullptr;
    registro::CasellaData *MskDtEmesso = nullptr;
    registro::CasellaData *MskDtRicevuto = nullptr;
    QLineEdit *TxtDestinatario = nullptr;
    QLineEdit *TxtMittente = nullptr;
    QLineEdit *TxtNote = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label16 = nullptr, *Label17 = nullptr,
           *Label18 = nullptr;
    QWidget *Picture1 = nullptr;
    image::ImageView *Lead1 = nullptr;
    QCheckBox *ChkMostra = nullptr;
    QCheckBox *ProSuccessivo = nullptr;
    QCheckBox *ChkProProtocollo = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    // Tab 1
    QLabel *Label9 = nullptr;
    QTreeWidget *Lista = nullptr;
    QTreeWidget *Lista2 = nullptr;
    QPushButton *CmdAggiungi = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command6 = nullptr;
    QGroupBox *FrmProtocolli = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *MskProtocollo = nullptr;
    QLineEdit *TxtSerie2 = nullptr;
    QLineEdit *MskAnno1 = nullptr;
    QCheckBox *ChkValorizza = nullptr;
    QCheckBox *ChkElimina = nullptr;
    QCheckBox *ChkEliminaAltri = nullptr;
    QGroupBox *FrmAltriDati = nullptr;
    QCheckBox *ChkAltri = nullptr;
    registro::CasellaData *MSkRicevutoIl = nullptr;
    QLineEdit *TxtEmesso = nullptr;
    registro::CasellaData *MskDtEmessoIl = nullptr;
    QLineEdit *TxtRicevuto = nullptr;
    QLineEdit *DocUbicazione1_TB = nullptr;
    QLabel *Label10 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr,
           *Label19 = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *Command8 = nullptr;
    // Tab 2
    QGroupBox *TipoStampa = nullptr;
    QRadioButton *OptStampa[3] = {};
    QLabel *Label15 = nullptr;
    QLineEdit *Serie_TB = nullptr;
    QCheckBox *ChkInfAggiuntive = nullptr;
    QGroupBox *FrmStampa = nullptr;
    QLabel *Label1[3] = {};
    QLabel *Label11 = nullptr;
    QLineEdit *Anno_TB[4] = {};       // items 2 (from) and 3 (to)
    QLineEdit *Protocollo_TB[2] = {}; // items 0 (from) and 1 (to)
    QPushButton *CmdStampa = nullptr;

    // --- The frame ---
    void ImpostaLingua();
    void SSTab1_Click(int Scheda);

    // --- The list and its filter ---
    // The list query for the filter in force (the first option set; none set lists nothing).
    QString CostruisciSelect() const;
    // Fills ListView1 or Lista from the query, empties Lista2, enables Command1 when rows came
    // and a document has been shown.
    void RiempiLista(QTreeWidget *Lista);
    void OptOpzioni_Click(int Index);
    void ListView1_ColumnClick(int Colonna);

    // --- Tab 0: one document at a time ---
    // Shows the selected row's document: loads the boxes and, with ChkMostra, the preview.
    void VediDocumento();
    void RiempiDati();
    void ScriviDatiAggiuntivi();
    void ScriviProtocolli();
    void PosizionaSuccessivo();
    void Command1_Click();
    void Command2_Click();
    void ChkMostra_Click();
    void ListView1_DblClick();
    std::int32_t DocumentoCorrente() const { return documentoCorrente_; }

    // --- Tab 1: many documents at once ---
    void AggiungiRimuoviTutti(QTreeWidget *ListaDa, QTreeWidget *ListaA);
    // Moves the selected rows of ListaDa into ListaA from the 1-based Posizione on (-1: at the
    // end), in their order.
    void AggiungiRimuoviSelezionati(QTreeWidget *ListaDa, QTreeWidget *ListaA,
                                    std::int32_t Posizione);
    // The run over Lista2: every document in a transaction of its own inside one outer
    // transaction; the overwrite questions are all asked before anything changes.
    void Aggiorna();
    void CmdAggiungi_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void ChkValorizza_Click();
    void ChkAltri_Click();
    void ChkElimina_Click();
    void ChkEliminaAltri_Click();
    void CmdOk_Click();
    void Command8_Click();
    // A drop on a list at a point of its viewport: the other list's selected rows move there.
    void Lista_DragDrop(const QPoint &Punto);
    void Lista2_DragDrop(const QPoint &Punto);

    // --- Tab 2: printouts ---
    void OptStampa_Click(int Index);
    void CmdStampa_Click();

    // --- Field rules ---
    void MskAnno_LostFocus();
    void MskAnno1_LostFocus();
    void TxtSerie_LostFocus();
    void TxtSerie2_LostFocus();
    // Checks a date box when it is left: an unreadable date brings text 226 and "00-00-0000".
    void ControllaData(registro::CasellaData *Casella);

    bool eventFilter(QObject *oggetto, QEvent *evento) override;

protected:
    void Form_Load() override;
    void Form_Unload(int &Cancel) override;
    void showEvent(QShowEvent *e) override;

private:
    void creaScheda0(QWidget *pagina);
    void creaScheda1(QWidget *pagina);
    void creaScheda2(QWidget *pagina);
    bool registroAttivo() const;
    // The window the user sees takes the form's size.
    void adatta();
    void ModoRidotto();
    void abilitaCommand1();
    QTreeWidgetItem *rigaCorrente() const;
    void mostraAnteprima();
    void proponi(QLineEdit *casella);
    void cambiaAnno(QLineEdit *anno, QLineEdit *numero);
    void cambiaSerie(QLineEdit *serie, QLineEdit *numero);
    void abilitaAltriDati(bool abilita);
    void abilitaOk();
    void spostaRiga(QTreeWidget *da, int indice, QTreeWidget *a, int posizione);
    // Drags between Lista and Lista2: a press, a move that starts the drag, the drop target
    // highlighted, the drop. True when the event was taken.
    bool trascinamento(QTreeWidget *lista, QEvent *evento);
    void evidenzia(QTreeWidgetItem *riga);
    void StampaProtocolliNonUsati();
    void StampaProtocolli();
    void mostraStampa(const QStringList &righe);

    std::int32_t documentoCorrente_ = 0;
    std::int32_t protocolloLetto_ = 0;
    std::int16_t annoLetto_ = 0;
    QString serieLetta_ = QStringLiteral(" ");
    int righeLista_ = 0; // rows of the last filling
    bool mostrata_ = false;
    bool opzioneGiaScelta_ = false; // the filter option pressed was set already
    bool inCorso_ = false;          // a run of tab 1 goes
    QTreeWidgetItem *destinazione_ = nullptr;
};
