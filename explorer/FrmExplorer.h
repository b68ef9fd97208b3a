// FrmExplorer: the archive explorer, the child window users live in. A toolbar (Toolbar1, with the
// progress bar Progresso), the folder tree TreeView1 on the left, the document list ListView1 on
// the right (or the thumbnail panel PctLd over it) and the status bar sBar.
//
// Folder tree keys (ChiaveNodoExplorer), kept in Qt::UserRole of column 0: "MASTER" for the root,
// "C" + folder kind + folder code for a folder, "S" + subfolder code for a subfolder. A node's text
// is the name cut or padded to 30 characters and is never used to find a row: the operations read
// codes from the keys (NodoExplorer). The node that documents were dropped on is kept in the
// tree's property "DropHighlight" (QTreeWidgetItem *).
//
// Document list: ListView1 holds the items and the selection in every view mode; the icon and list
// modes show the same model and selection through the view IconeView1. Item keys
// (ChiaveDocumento), in Qt::UserRole of column 0: "D" + document code, "L" + code for a linked
// copy. Columns: title, type, author, year, document date, creation date, last reading.
//
// The main window's menus follow it: its activation brings PopUpDue into the menu bar, its
// deactivation and unload take it away. The main window's pop-up commands call its public
// commands directly and its list commands through ComandiElenco.
#pragma once

#include "common/Comandi.h"
#include "common/Menu.h"
#include "platform/ui/Forms.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QAction;
class QListView;
class QProgressBar;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class CellaMiniatura;

// A tree node's key read back: the node kind ('M' root, 'C' folder, 'S' subfolder), the folder's
// kind and code (a subfolder's come from its parent folder node) and the subfolder code (0 for a
// folder and the root).
struct NodoExplorer {
    QChar Nodo;
    QString Tipo;
    QString Cartella;
    std::int32_t SottoCartella = 0;
    bool valido() const { return Nodo == u'C' || Nodo == u'S'; }
};

// The view modes (ModoVista): 0 large icons, 1 small icons, 2 list, 3 details, 99 thumbnails.
enum ModoVista : int {
    VistaIconeGrandi = 0,
    VistaIconePiccole = 1,
    VistaElenco = 2,
    VistaDettagli = 3,
    VistaMiniature = 99
};

class FrmExplorer : public ui::Form, public StatoMenu, public ComandiElenco
{
    Q_OBJECT
public:
    FrmExplorer();
    ~FrmExplorer() override;

    // --- Controls ---
    QToolBar *Toolbar1 = nullptr;      // its buttons' actions are named by key (NUOVO, FIND ...)
    QProgressBar *Progresso = nullptr; // progress of the long runs
    QTreeWidget *TreeView1 = nullptr;  // the folders and subfolders
    QTreeWidget *ListView1 = nullptr;  // the documents: items, selection, details mode
    QListView *IconeView1 = nullptr;   // the same items in the icon and list modes
    QWidget *PctLd = nullptr;          // the thumbnail panel, over the list in mode 99
    QScrollBar *VscLd = nullptr;       // pages the thumbnail panel one row at a time
    QStatusBar *sBar = nullptr;        // panel 1 (Pannello1): a long run; panel 2: "File : n"
    QLabel *Pannello1 = nullptr;
    QLabel *Pannello2 = nullptr;

    // --- Public state ---
    bool Maiuscolo = false;      // find: match case
    bool ParolaIntera = false;   // find: the title must equal the text
    QString StringaDaCercare;    // the last find's pattern
    std::int32_t PARTENZA = 0;   // list position (from 1) where the next find starts; 0 the top
    bool Cancella = false;       // the stop request of the long runs (Esc, a click in the tree)
    QString Annotazione;         // always empty: no full-text criterion
    std::int32_t NumeroLead = 0; // thumbnail cells in use
    bool ThumbOn = false;        // the thumbnail panel is shown

    // The toolbar button of a key (NUOVO, FIND, FindSucc, LGICON, SMICON, LIST, DETAIL, THUMB,
    // INFO, ELIMINA, FILTRO, INDEXDOC, DELINDEX, PREVIEW, DATIAGGIUNTIVI, MOUSE).
    QAction *Pulsante(const QString &chiave) const;
    void Toolbar1_ButtonClick(const QString &chiave);

    // --- Folder tree ---
    // Rebuilds the tree of the open archive with the folder and subfolder filter, selects the
    // root and empties the list. No rows: message 434, empty tree.
    void AttivaExplorer();
    // Loads the list of a node and makes its first document current.
    void TreeView1_NodeClick(QTreeWidgetItem *Node);
    // Reads a node key back; an unknown key gives Nodo 0.
    static NodoExplorer LeggiChiave(const QString &chiave);
    // The numeric value of a key's digits (as a document or subfolder code is read back).
    static std::int32_t VbNumero(const QString &testo);
    // The key of a node and the node's key read back (with its parent's folder for a subfolder).
    static QString ChiaveNodo(const QTreeWidgetItem *nodo);
    NodoExplorer Nodo(const QTreeWidgetItem *nodo) const;
    // The selected node and the node of a key (nullptr when none).
    QTreeWidgetItem *NodoSelezionato() const;
    // The node whose documents the list shows. A right click in the tree selects a node without
    // listing it, so the commands on the list's documents take their folder from here.
    QTreeWidgetItem *NodoElencato() const;
    QTreeWidgetItem *TrovaNodo(const QString &chiave) const;
    // The drop-highlighted node (the target of a drop or of PopUpAzione), and setting it.
    QTreeWidgetItem *NodoEvidenziato() const;
    void ImpostaNodoEvidenziato(QTreeWidgetItem *nodo);
    // Prepares PopUpDue for the node under (x, y) of the tree's viewport (selecting it without
    // loading its list), or for the selected node when x or y is 0.
    void ControllaMenu(int x = 0, int y = 0);

    // --- Folder tree editing ---
    void AggiungiCartella();
    void AggiungiSCartella();
    // Starts editing the selected node's name (MdiMain's "Modifica").
    void ModificaNodo();
    // The end of a label edit on the selected node: true keeps the new name, false (Cancel) the
    // old one.
    bool TreeView1_AfterLabelEdit(const QString &NewString);

    // --- Document list ---
    // Fills the list with the documents of folder (Tipo, cdprop), subfolder SCartella (0: the
    // folder itself) under the filter; the first item becomes current.
    void CaricaLista(const QString &Tipo, const QString &cdprop, std::int32_t SCartella);
    // Appends one item for a document code read with the list's own query (the archiving
    // window's return); false when the document is not listed under the filter.
    bool CaricaDocInLista(std::int32_t coddocumento);
    // The selected documents' codes, in list order; linked copies included.
    std::vector<std::int32_t> DocumentiSelezionati() const;
    // The code and linked mark of a list item.
    static std::int32_t CodiceVoce(const QTreeWidgetItem *voce);
    static bool VoceCollegata(const QTreeWidgetItem *voce);
    // The item of a document code, nullptr when not listed.
    QTreeWidgetItem *VoceDocumento(std::int32_t coddocumento) const;
    int ModoCorrente() const { return modo_; }

    // --- Find ---
    void TrovaDoc(int Part, const QString &Testoric, int OpzioneRic);

    // --- Thumbnails ---
    // Remakes the stored thumbnail of the pressed cell (thumbnail mode) or of the selected items.
    void AggiornaThumb();
    CellaMiniatura *Cella(int indice) const; // Ld(indice), nullptr when not made yet

    // --- ComandiElenco ---
    void Selezionatutti() override;
    void SelezionaInversa() override;
    void CambiaVista(int Tipo) override;
    // Reloads the list of the listed node (after its documents changed).
    void Aggiorna() override;
    std::int32_t DocumentoCorrente() const override;

    // PopUpDue is in the menu bar while the explorer is active (any mode but "D"); the image menu
    // is hidden.
    void ImpostaMenu(FinestraPrincipale &principale, const QString &Modo) override;

    // --- Operations on the selection (explorer/FrmExplorerOperazioni.cpp) ---
    // The toolbar's NUOVO, ELIMINA, INDEXDOC and DELINDEX and the main window's pop-ups call
    // these; they act on DocumentiSelezionati() and the nodes' codes (NodoExplorer) and refresh
    // the list with Aggiorna() or the tree with AttivaExplorer().
    void SuperAcquisizione();
    void InserisciNewDoc();
    void InsertDaInternet();
    // The scanning wizard's files and their comments (same indexes), archived into the selected
    // node.
    void InserimentoDaScanner(const QStringList &Nomifiles, const QStringList &Commenti);
    // The archiving window's answer for a file handed to it (FrmAcqEsterno::AcqDaExplorer):
    // the explorer shows again and, on "OK", lists the new document `codice`.
    void Ritorna(const QString &Azione, std::int32_t codice);
    void EliminaDocumenti();
    void IndicizzaFullText();
    void RimuoviIndiceFullText();
    // The indexing's message file in a text viewer, titled with the command and the report's
    // name (not the private folder it lies in).
    static void MostraRapportoIndicizzazione(const QString &file);
    // After a drop on the tree: "S" move, "C" link, "A" cancel, on the drop-highlighted node.
    void PopUpAzione(const QString &Azione);
    // Copies the selected document's file and archives the copy in the drop-highlighted node.
    bool CopiaFile();
    // Documents dragged from a list (this window's `codici`, or another window's `sorgente`) and
    // dropped on tree node `nodo` (already drop-highlighted), with the button that began the drag
    // (1 left, 2 right).
    void TreeView1_DragDrop(QWidget *sorgente, const QList<std::int32_t> &codici,
                            QTreeWidgetItem *nodo, int tasto);
    // Files dropped from the desktop on the list, the thumbnail panel or a tree node (nullptr:
    // the selected node).
    void FileTrascinati(const QStringList &file, QTreeWidgetItem *nodo);
    // The documents of the last drop on the tree: the drop menu's move, link and copy act on
    // them (not on a selection made before).
    QList<std::int32_t> Trascinati;

    // --- The archive closing under it ---
    // The start-up opened this one, not the user: it holds nothing of theirs that a close loses
    // (what they did in it, or asking for it again while it is open, does not make it theirs).
    void ApertoDallAvvio();
    // Closes with the archive while it is the start-up's and runs nothing of its own; otherwise
    // refuses (the explorer the user opened is their work, and a run of its own is not cut).
    ui::ArchiveClosing archiveClosing() const override;
    // A run of the explorer's own (a list loading, thumbnails, a batch, an indexing) while the
    // object lives: the window's events go on meanwhile, so other windows may ask.
    class Lavoro
    {
    public:
        explicit Lavoro(FrmExplorer &f) : f_(f) { ++f_.lavori_; }
        ~Lavoro() { --f_.lavori_; }
        Lavoro(const Lavoro &) = delete;
        Lavoro &operator=(const Lavoro &) = delete;

    private:
        FrmExplorer &f_;
    };

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    // Filter (settings section Filtro)
    QString FiltroCartella, FiltroSottoCartella, FiltroTipoDoc, FiltroAutore, FiltroTitolo;
    std::int32_t FiltroDevice = 0;
    QString UltimoNodo;
    QString archivioFiltro_; // the archive whose units the stored unit filter names
    int modo_ = VistaIconeGrandi;
    int UltimaCella = 0;
    bool ScorrimentoAttivo = false;
    QList<CellaMiniatura *> celle_; // Ld(1) ... Ld(n)
    std::uint64_t caricamento_ = 0; // raised by each list loading: an older one stops adding
    QSplitter *divisore_ = nullptr;
    QPoint pressione_;
    int tastoPremuto_ = 0;
    int lavori_ = 0;               // runs of its own in progress (Lavoro)
    bool apertoDallAvvio_ = false; // the start-up opened it (ApertoDallAvvio)

    void CaricaFiltro();
    void ImpostaFiltro();
    void SalvaFiltro() const;
    void AspettoFiltro();
    void TreeView1_MouseDown(const QPoint &punto, Qt::MouseButton tasto);
    void ListView1_ItemClick();
    void ListView1_DblClick();
    void ListView1_KeyDown(int KeyCode);
    void ListView1_MouseUp(Qt::MouseButton tasto);
    void IniziaTrascinamento();
    void ImpostaCorrenteDaVoce();
    void Anteprima(bool premuto);
    void DatiAggiuntivi();
    void TrovaDialogo();
    // Thumbnail grid
    void CalcolaGriglia(int &Righe, int &Colonne) const;
    void MostraThumbnail();
    void ImpostaScroll();
    void PulisciThumbnail();
    void SelezionaElemento(int Indice);
    void AbilitaPulsanti(bool Abilita);
    void VscLd_Change();
    void DisegnaCella(CellaMiniatura *cella, QTreeWidgetItem *voce);
    void Ld_MouseDown(int Index, Qt::MouseButton tasto);
    void Ld_MouseUp(int Index, Qt::MouseButton tasto);
    void Ld_DblClick(int Index);
    void PctLd_MouseUp(Qt::MouseButton tasto);
    void ImpostaVista(int Tipo);
    void SvuotaLista();
};
