// The explorer window: controls and layout, load and unload, the toolbar's dispatch, the keys and
// mouse of the list and the tree, the pop-up menus of the main window shown over it.
#include "explorer/FrmExplorer.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Trascinamento.h"
#include "database/EventiArchivio.h"
#include "database/MainDb.h"
#include "explorer/FrmPreview.h"
#include "explorer/Postit.h"
#include "explorer/Registro.h"
#include "intake/FrmStory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "protocol/ModDatiAgg.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace
{

// The drag format for documents: IniziaTrascinamento writes the codes as decimal text separated by
// spaces, such as "12 7 30", and the Drop case of eventFilter reads them back. Both sides must
// keep to the same form.
const char *const kMimeDocumenti = Trascinamento::MimeDocumenti;

// One toolbar button. Its chiave becomes the action's object name, the key for testoBottone and
// Pulsante, and the value Toolbar1_ButtonClick compares, so a changed spelling, letter case
// included, must be changed in all of them.
struct Bottone {
    const char *chiave;
    QStyle::StandardPixmap figura;
    bool separatorePrima;
};

// The toolbar's buttons in their order; a separator comes before the ones marked.
const Bottone kBottoni[] = {
    {"NUOVO", QStyle::SP_FileDialogNewFolder, false},
    {"FIND", QStyle::SP_FileDialogContentsView, false},
    {"FindSucc", QStyle::SP_ArrowForward, false},
    {"LGICON", QStyle::SP_FileDialogInfoView, true},
    {"SMICON", QStyle::SP_FileDialogListView, false},
    {"LIST", QStyle::SP_FileDialogListView, false},
    {"DETAIL", QStyle::SP_FileDialogDetailedView, false},
    {"THUMB", QStyle::SP_DesktopIcon, false},
    {"INFO", QStyle::SP_MessageBoxInformation, true},
    {"ELIMINA", QStyle::SP_TrashIcon, true},
    {"FILTRO", QStyle::SP_FileDialogToParent, true},
    {"INDEXDOC", QStyle::SP_FileDialogStart, true},
    {"DELINDEX", QStyle::SP_DialogDiscardButton, false},
    {"PREVIEW", QStyle::SP_FileDialogContentsView, true},
    {"DATIAGGIUNTIVI", QStyle::SP_FileIcon, true},
    {"MOUSE", QStyle::SP_DialogHelpButton, true},
};

// Tooltip texts of the buttons (THUMB keeps its own).
int testoBottone(const QString &chiave)
{
    static const QHash<QString, int> testi = {
        {QStringLiteral("NUOVO"), 164},    {QStringLiteral("FIND"), 598},
        {QStringLiteral("FindSucc"), 599}, {QStringLiteral("LGICON"), 627},
        {QStringLiteral("SMICON"), 628},   {QStringLiteral("DETAIL"), 630},
        {QStringLiteral("LIST"), 629},     {QStringLiteral("INFO"), 884},
        {QStringLiteral("ELIMINA"), 631},  {QStringLiteral("FILTRO"), 886},
        {QStringLiteral("INDEXDOC"), 762}, {QStringLiteral("DELINDEX"), 763},
        {QStringLiteral("PREVIEW"), 889},  {QStringLiteral("DATIAGGIUNTIVI"), 773},
        {QStringLiteral("MOUSE"), 891},
    };
    // A key not in the table gives 0, which Form_Load takes as "set no tooltip".
    return testi.value(chiave, 0);
}

} // namespace

namespace
{

// The list's type, year and date columns are centred.
class ColonneCentrate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option first and would overwrite an alignment set before it.
    // Columns 0 and 2 keep the alignment they come with.
    void initStyleOption(QStyleOptionViewItem *opzione, const QModelIndex &indice) const override
    {
        QStyledItemDelegate::initStyleOption(opzione, indice);
        if (indice.column() != 0 && indice.column() != 2)
            opzione->displayAlignment = Qt::AlignCenter;
    }
};

// The icon views: a title too long for its cell is cut in the middle, and the pointer resting on
// a document shows its whole title (the view's own tip shows elsewhere). Every document takes its
// cell's width, whatever the length of the first title (the items share one size).
class TitoliInteri : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &opzione, const QModelIndex &indice) const override
    {
        QSize misura = QStyledItemDelegate::sizeHint(opzione, indice);
        // The delegate finds its view through its parent, so it must be created with the view as
        // parent, as the constructor does. Without a valid grid size the natural width stays.
        const auto *vista = qobject_cast<const QListView *>(parent());
        if (vista && vista->gridSize().isValid())
            misura.setWidth(vista->gridSize().width());
        return misura;
    }

    bool helpEvent(QHelpEvent *evento, QAbstractItemView *vista,
                   const QStyleOptionViewItem &opzione, const QModelIndex &indice) override
    {
        if (evento->type() == QEvent::ToolTip && indice.isValid()) {
            const QString titolo = indice.data(Qt::DisplayRole).toString();
            if (!titolo.isEmpty()) {
                // The item's rectangle goes with the tip, so the tip disappears when the pointer
                // leaves that document. Returning true keeps the view from showing its own tip
                // over it.
                QToolTip::showText(evento->globalPos(), titolo, vista, opzione.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(evento, vista, opzione, indice);
    }
};

} // namespace

// Builds the window in three bands: the toolbar, the splitter with the tree and the stacked
// document views, and the status bar. ListView1 holds the documents and the selection whichever
// view is showing, so the handlers ask it even when the click fell on the icons. No text is set
// here; that is left to Form_Load.
FrmExplorer::FrmExplorer() : ui::Form(ui::FormKind::MdiChild)
{
    setObjectName(QStringLiteral("FrmExplorer"));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(20, 20));
    // The five view buttons form an exclusive group, so checking one releases the others. PREVIEW
    // is checkable too but stays outside the group, since it is switched on and off by itself.
    auto *gruppoViste = new QActionGroup(this);
    gruppoViste->setExclusive(true);
    for (const Bottone &b : kBottoni) {
        if (b.separatorePrima)
            Toolbar1->addSeparator();
        const QString chiave = QLatin1String(b.chiave);
        QAction *azione = Toolbar1->addAction(style()->standardIcon(b.figura), QString());
        azione->setObjectName(chiave);
        if (chiave == QLatin1String("LGICON") || chiave == QLatin1String("SMICON") ||
            chiave == QLatin1String("LIST") || chiave == QLatin1String("DETAIL") ||
            chiave == QLatin1String("THUMB")) {
            azione->setCheckable(true);
            gruppoViste->addAction(azione);
        }
        if (chiave == QLatin1String("PREVIEW"))
            azione->setCheckable(true);
        // The signal is triggered, not toggled: a setChecked from code changes the button without
        // running the dispatch. Form_Unload relies on this when it releases PREVIEW. The key is
        // captured by value because the loop's variable is gone by the time of a click.
        connect(azione, &QAction::triggered, this,
                [this, chiave] { Toolbar1_ButtonClick(chiave); });
    }
    Toolbar1->addSeparator();
    Progresso = new QProgressBar(Toolbar1);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Progresso->setTextVisible(false);
    Progresso->setMaximumWidth(120);
    Progresso->setMinimum(0);
    Progresso->setValue(0);
    Toolbar1->addWidget(Progresso);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setAcceptDrops(true);
    TreeView1->viewport()->setAcceptDrops(true);
    TreeView1->setDropIndicatorShown(false);

    auto *pila = new QStackedWidget(this);
    pila->setObjectName(QStringLiteral("PilaLista"));
    ListView1 = new QTreeWidget(pila);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setUniformRowHeights(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAcceptDrops(true);
    ListView1->setColumnCount(0);
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setSectionsClickable(true);
    ListView1->setItemDelegate(new ColonneCentrate(ListView1));
    IconeView1 = new QListView(pila);
    IconeView1->setObjectName(QStringLiteral("IconeView1"));
    // The icon view has no items of its own: it shows the first column of the list's model. The
    // model must be set before the selection model, because setModel gives the view a new
    // selection model, which would replace the shared one.
    IconeView1->setModel(ListView1->model());
    IconeView1->setSelectionModel(ListView1->selectionModel());
    IconeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The selection is the list's, made of whole rows: a click here selects a document's row as
    // a click in the details view does. Selecting its first cell alone would take the rest of a
    // row selected before (the first document after loading, a select all) out of the selection,
    // and the document with it.
    IconeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    IconeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    IconeView1->setUniformItemSizes(true);
    // Items are laid out 500 at a time, with control going back to the event loop in between: 1200
    // documents take three passes, and the window still answers during a long layout.
    IconeView1->setLayoutMode(QListView::Batched);
    IconeView1->setBatchSize(500);
    IconeView1->setResizeMode(QListView::Adjust);
    IconeView1->setMovement(QListView::Static);
    IconeView1->setTextElideMode(Qt::ElideMiddle);
    IconeView1->setItemDelegate(new TitoliInteri(IconeView1));
    IconeView1->setAcceptDrops(true);
    PctLd = new QWidget(pila);
    PctLd->setObjectName(QStringLiteral("PctLd"));
    PctLd->setAutoFillBackground(true);
    PctLd->setAcceptDrops(true);
    VscLd = new QScrollBar(Qt::Vertical, PctLd);
    VscLd->setObjectName(QStringLiteral("VscLd"));
    VscLd->hide();
    // The order gives the page numbers: 0 the icons, 1 the details list, 2 the thumbnail panel.
    // The first page added is the one the stack shows to begin with.
    pila->addWidget(IconeView1);
    pila->addWidget(ListView1);
    pila->addWidget(PctLd);

    divisore_ = new QSplitter(this);
    divisore_->setObjectName(QStringLiteral("Separator"));
    divisore_->addWidget(TreeView1);
    divisore_->addWidget(pila);
    divisore_->setStretchFactor(0, 2);
    divisore_->setStretchFactor(1, 3);

    sBar = new QStatusBar(this);
    sBar->setObjectName(QStringLiteral("sBar"));
    sBar->setSizeGripEnabled(false);
    Pannello1 = new QLabel(sBar);
    Pannello1->setObjectName(QStringLiteral("Pannello1"));
    Pannello2 = new QLabel(sBar);
    Pannello2->setObjectName(QStringLiteral("Pannello2"));
    Pannello2->setMinimumWidth(110);
    sBar->addWidget(Pannello1, 1);
    sBar->addPermanentWidget(Pannello2);

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(2);
    colonna->addWidget(Toolbar1);
    colonna->addWidget(divisore_, 1);
    colonna->addWidget(sBar);
    resize(654, 359);
    // However it is opened, the explorer takes the whole of the main window's area.
    setAreaPlacement(ui::AreaPlacement::Fill);

    // Both the views and their viewports are watched, because keys reach the view that has the
    // focus while mouse and drag events reach its viewport. eventFilter tells the cases apart by
    // comparing the object.
    for (QWidget *w : {static_cast<QWidget *>(TreeView1), TreeView1->viewport(),
                       static_cast<QWidget *>(ListView1), ListView1->viewport(),
                       static_cast<QWidget *>(IconeView1), IconeView1->viewport(), PctLd})
        w->installEventFilter(this);

    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *nodo) { TreeView1_NodeClick(nodo); });
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *nodo, int) {
        // itemChanged is emitted for changes of text, data and flags alike, so only a node marked
        // in UserRole + 1 counts as being edited. Clearing the mark emits the signal once more,
        // and that nested call stops at this test.
        if (!nodo->data(0, Qt::UserRole + 1).toBool())
            return;
        // The end of a label edit: the old name is kept in UserRole + 2.
        nodo->setData(0, Qt::UserRole + 1, false);
        const QString vecchio = nodo->data(0, Qt::UserRole + 2).toString();
        const QString nuovo = nodo->text(0);
        // Without the block, removing the editable flag and putting the old name back would emit
        // itemChanged again. The old name returns when TreeView1_AfterLabelEdit refuses the new
        // one; an unchanged name does not reach it at all.
        const QSignalBlocker blocco(TreeView1);
        nodo->setFlags(nodo->flags() & ~Qt::ItemIsEditable);
        if (nuovo == vecchio || !TreeView1_AfterLabelEdit(nuovo))
            nodo->setText(0, vecchio);
    });
    // A click on a header sorts in ascending order each time; a second click on the same column
    // does not reverse it.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int colonna) { ListView1->sortItems(colonna, Qt::AscendingOrder); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
    connect(IconeView1, &QListView::doubleClicked, this, [this] { ListView1_DblClick(); });
    connect(VscLd, &QScrollBar::valueChanged, this, [this] { VscLd_Change(); });
    // The connection exists from construction on, so the signal can arrive while the form is not
    // loaded; then there is nothing to refresh.
    connect(&EventiArchivio::istanza(), &EventiArchivio::catalogoCambiato, this, [this] {
        if (ui::Forms::isLoaded(this))
            AttivaExplorer();
    });
    connect(&EventiArchivio::istanza(), &EventiArchivio::archivioAperto, this, [this] {
        // The unit filter names a unit of the archive it was set in: another archive drops it.
        if (archivioFiltro_ != MainDb::CartellaDati && FiltroDevice != 0) {
            FiltroDevice = 0;
            SalvaFiltro();
            AspettoFiltro();
        }
        // Noted even when no filter was set, so that the next opening is compared with the archive
        // open now and not with an older one.
        archivioFiltro_ = MainDb::CartellaDati;
    });
}

FrmExplorer::~FrmExplorer() = default;

// Looks the action up by the object name given in the constructor; the toolbar is the parent of
// the actions it creates, so its direct children are enough. An unknown key gives null, and most
// callers use the result without a test, so they must pass a key from kBottoni exactly as written
// there.
QAction *FrmExplorer::Pulsante(const QString &chiave) const
{
    return Toolbar1->findChild<QAction *>(chiave, Qt::FindDirectChildrenOnly);
}

void FrmExplorer::Form_Load()
{
    setCaption(MainApi::Testo(160));
    for (QAction *azione : Toolbar1->actions()) {
        // Separators and the progress bar's action have no name from the table and get 0, so they
        // are passed over. THUMB gets 0 as well and has its fixed tooltip set after the loop.
        const int testo = testoBottone(azione->objectName());
        if (testo != 0)
            azione->setToolTip(MainApi::Testo(testo));
    }
    if (QAction *thumb = Pulsante(QStringLiteral("THUMB")))
        thumb->setToolTip(QStringLiteral("Thumbnail"));
    TreeView1->setToolTip(MainApi::Testo(917));
    ListView1->setToolTip(MainApi::Testo(917));
    IconeView1->setToolTip(MainApi::Testo(917));
    // The archive is noted and the saved filter read back before AttivaExplorer runs, so that the
    // first filling can already take the filter into account.
    archivioFiltro_ = MainDb::CartellaDati;
    CaricaFiltro();
    AttivaExplorer();
    CambiaVista(VistaIconeGrandi);
    Pulsante(QStringLiteral("INDEXDOC"))->setVisible(!MainDb::IndiceFullTextAssente);
    Pulsante(QStringLiteral("DELINDEX"))->setVisible(!MainDb::IndiceFullTextAssente);
    // The window of the documents archived since the start, when the settings ask for it; the
    // explorer closes it when it closes.
    if (MainDb::MostraListaDoc)
        ui::Forms::instance<FrmStory>()->MostraInAlto();
    // With thumbnails switched off the button stays visible but disabled, while the two menu
    // entries are hidden. ListView1_MouseUp sets mnuThumb from the same flag each time it opens
    // the document menu, so the two places have to agree.
    if (!Generiche::ThumbnailAttivi) {
        Pulsante(QStringLiteral("THUMB"))->setEnabled(false);
        if (FinestraPrincipale *principale = finestraPrincipale()) {
            principale->MostraMenu(QStringLiteral("mnuThumb"), false);
            principale->MostraMenu(QStringLiteral("mnuThumb2"), false);
        }
    }
}

// PopUpDue is the menu that TreeView1_MouseDown opens. It is hidden for mode "D", the letter
// Form_Deactivate passes on, and shown for any other; MnuImmagine is hidden in both cases.
void FrmExplorer::ImpostaMenu(FinestraPrincipale &principale, const QString &Modo)
{
    principale.MostraMenu(QStringLiteral("MnuImmagine"), false);
    principale.MostraMenu(QStringLiteral("PopUpDue"), Modo != QLatin1String("D"));
}

void FrmExplorer::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
    Progresso->setValue(Progresso->minimum());
}

void FrmExplorer::Form_Deactivate()
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

void FrmExplorer::Form_Unload(int &)
{
    // An open preview goes with the explorer. Releasing the button does not emit triggered, so
    // Anteprima is not called and the preview has to be unloaded here explicitly.
    if (Pulsante(QStringLiteral("PREVIEW"))->isChecked()) {
        Pulsante(QStringLiteral("PREVIEW"))->setChecked(false);
        ui::Forms::unload<FrmPreview>();
    }
    PulisciThumbnail();
    ThumbOn = false;
    if (MainDb::MostraListaDoc)
        if (FrmStory *storia = ui::Forms::loadedInstance<FrmStory>())
            storia->Unload();
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
    // The current document is shared with other windows and was chosen in this list, so it is
    // cleared when the list goes.
    Generiche::CodDocumentoCorrente = 0;
}

void FrmExplorer::ApertoDallAvvio()
{
    apertoDallAvvio_ = true;
}

ui::ArchiveClosing FrmExplorer::archiveClosing() const
{
    // The window gives way to the closing of the archive only if ApertoDallAvvio was called and no
    // work is counted in lavori_. With the flag set and lavori_ at 1 it refuses, and it refuses
    // too when it was opened in another way.
    return apertoDallAvvio_ && lavori_ == 0 ? ui::ArchiveClosing::ClosesWith
                                            : ui::ArchiveClosing::Refuses;
}

// Runs the command that belongs to a button's key. A key that matches no branch does nothing, so a
// button added to kBottoni needs its own branch here as well.
void FrmExplorer::Toolbar1_ButtonClick(const QString &chiave)
{
    if (chiave == QLatin1String("NUOVO")) {
        SuperAcquisizione();
    } else if (chiave == QLatin1String("FIND")) {
        TrovaDialogo();
    } else if (chiave == QLatin1String("FindSucc")) {
        // Repeats the last search with the same arguments as FrmCerca, but leaves PARTENZA as it
        // stands, whereas the dialog sets it to 0 first. Before any search the text is empty and
        // the button has no effect.
        if (!StringaDaCercare.isEmpty())
            TrovaDoc(0, StringaDaCercare, 0);
    } else if (chiave == QLatin1String("LGICON")) {
        CambiaVista(VistaIconeGrandi);
    } else if (chiave == QLatin1String("SMICON")) {
        CambiaVista(VistaIconePiccole);
    } else if (chiave == QLatin1String("LIST")) {
        CambiaVista(VistaElenco);
    } else if (chiave == QLatin1String("DETAIL")) {
        CambiaVista(VistaDettagli);
    } else if (chiave == QLatin1String("THUMB")) {
        CambiaVista(VistaMiniature);
    } else if (chiave == QLatin1String("INFO")) {
        // Goes through the main window's own menu action, so button and menu entry share one
        // implementation. Without a main window, or without that entry, nothing happens.
        if (QAction *info = finestraPrincipale()
                                ? finestraPrincipale()->Menu(QStringLiteral("MnuVariaDocumentoD"))
                                : nullptr)
            info->trigger();
    } else if (chiave == QLatin1String("ELIMINA")) {
        EliminaDocumenti();
    } else if (chiave == QLatin1String("FILTRO")) {
        ImpostaFiltro();
    } else if (chiave == QLatin1String("INDEXDOC")) {
        IndicizzaFullText();
    } else if (chiave == QLatin1String("DELINDEX")) {
        RimuoviIndiceFullText();
    } else if (chiave == QLatin1String("PREVIEW")) {
        // Qt changes the check state before it emits triggered, so isChecked already gives the
        // state the user has just chosen.
        Anteprima(Pulsante(QStringLiteral("PREVIEW"))->isChecked());
    } else if (chiave == QLatin1String("DATIAGGIUNTIVI")) {
        DatiAggiuntivi();
    } else if (chiave == QLatin1String("MOUSE")) {
        ui::MsgBox(MainApi::Testo(893), ui::vbInformation, QStringLiteral("Velmora"));
    }
}

// Opens or closes the preview window to match the button. On opening, the thumbnail is tried
// first; if it cannot be drawn, or drawing throws, the document is opened with mode "A" instead.
// With no current document, or with thumbnails switched off, the window is shown without either
// attempt.
void FrmExplorer::Anteprima(bool premuto)
{
    if (!premuto) {
        ui::Forms::unload<FrmPreview>();
        return;
    }
    FrmPreview *anteprima = ui::Forms::instance<FrmPreview>();
    anteprima->Show();
    std::int32_t codice = Generiche::CodDocumentoCorrente;
    if (codice == 0 || !Generiche::ThumbnailAttivi)
        return;
    // A current document that came from another window is previewed as an ordinary one.
    QTreeWidgetItem *voce = ListView1->currentItem();
    // All three conditions are needed: if the current code is 12 but the list stands on document
    // 7, the row says nothing about 12 and collegato is false.
    const bool collegato = voce && CodiceVoce(voce) == codice && VoceCollegata(voce);
    try {
        if (!Postit::DisegnaThumbnail(codice, anteprima->Lead1, true, false, 0, QString(),
                                      collegato))
            MainApi::AccediDocumento(codice, QStringLiteral("A"));
    } catch (const std::exception &) {
        MainApi::AccediDocumento(codice, QStringLiteral("A"));
    }
}

void FrmExplorer::DatiAggiuntivi()
{
    if (DocumentiSelezionati().empty()) {
        ui::MsgBox(MainApi::Testo(928), ui::vbInformation, QStringLiteral("Velmora"));
        return;
    }
    // The documents are those of the listed node, whichever node a right click selected since.
    QTreeWidgetItem *nodo = NodoElencato();
    // A node without a parent is a root of the tree and has no folder to pass on.
    if (!nodo || !nodo->parent())
        return;
    // A subfolder node gives its folder's kind and code with its own code.
    const NodoExplorer n = Nodo(nodo);
    ModDatiAgg::ApriDatiAggiuntivi(ListView1, n.Tipo, n.Cartella, n.SottoCartella);
}

// --- Keys and mouse ---

void FrmExplorer::keyPressEvent(QKeyEvent *evento)
{
    // Escape sets Cancella and stops here without reaching the base form. eventFilter does the
    // same for the widgets it watches, since their keys pass through it first.
    if (evento->key() == Qt::Key_Escape) {
        Cancella = true;
        return;
    }
    ui::Form::keyPressEvent(evento);
}

// Sees the events of the tree, the list, the icons and the thumbnail panel before they do.
// Returning true consumes the event; a break leads to the base class at the end, and the widget
// then normally handles it too. What each case returns therefore decides whether Qt's own
// selection, editing or dragging also takes place.
bool FrmExplorer::eventFilter(QObject *oggetto, QEvent *evento)
{
    const bool lista = oggetto == ListView1->viewport() || oggetto == IconeView1->viewport();
    const bool albero = oggetto == TreeView1->viewport();
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto *tasto = static_cast<QKeyEvent *>(evento);
        if (tasto->key() == Qt::Key_Escape) {
            Cancella = true;
            return true;
        }
        if ((oggetto == ListView1 || oggetto == IconeView1) &&
            (tasto->key() == Qt::Key_Delete || tasto->key() == Qt::Key_Return ||
             tasto->key() == Qt::Key_Enter)) {
            // Both Enter keys become 13 and Delete becomes 46, the two codes ListView1_KeyDown
            // knows. Consuming the event keeps the view from acting on the same key a second time.
            ListView1_KeyDown(tasto->key() == Qt::Key_Delete ? 46 : 13);
            return true;
        }
        if (oggetto == TreeView1 && tasto->key() == Qt::Key_F2) {
            ModificaNodo();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        if (oggetto == ListView1 || oggetto == IconeView1) {
            auto *tasto = static_cast<QKeyEvent *>(evento);
            // Handled on release because the view moves its current item on the press: by now
            // ListView1_ItemClick finds the new row. Holding an arrow key down also sends releases
            // on some platforms, so the preview may follow each step.
            if (tasto->key() == Qt::Key_Up || tasto->key() == Qt::Key_Down ||
                tasto->key() == Qt::Key_Left || tasto->key() == Qt::Key_Right ||
                tasto->key() == Qt::Key_Home || tasto->key() == Qt::Key_End ||
                tasto->key() == Qt::Key_PageUp || tasto->key() == Qt::Key_PageDown ||
                tasto->key() == Qt::Key_Space)
                ListView1_ItemClick();
        }
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(evento);
        if (albero) {
            Cancella = true;
            if (mouse->button() == Qt::RightButton) {
                // The right press is consumed, so the tree does not select by itself;
                // ControllaMenu picks the node instead, with the signals blocked. A press with any
                // button has set Cancella before this.
                TreeView1_MouseDown(mouse->position().toPoint(), mouse->button());
                return true;
            }
        } else if (lista) {
            SetFocus();
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
                // Remembers the button, 1 for left and 2 for right, and the starting point, for
                // the distance test in MouseMove. Other buttons leave both untouched.
                tastoPremuto_ = mouse->button() == Qt::LeftButton ? 1 : 2;
                pressione_ = mouse->position().toPoint();
            }
            if (mouse->button() == Qt::RightButton) {
                // The right button selects the item under it as the left one would.
                QAbstractItemView *vista = oggetto == ListView1->viewport()
                                               ? static_cast<QAbstractItemView *>(ListView1)
                                               : IconeView1;
                const QModelIndex indice = vista->indexAt(mouse->position().toPoint());
                // A right click on a row outside the selection selects that row alone; on a
                // selected row it only moves the current item. With rows 2, 3 and 4 selected, a
                // click on 3 keeps all three for the menu, while a click on 7 leaves just 7. On
                // empty space the selection stays as it was.
                if (indice.isValid() && !vista->selectionModel()->isSelected(indice))
                    vista->selectionModel()->setCurrentIndex(
                        indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                else if (indice.isValid())
                    vista->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::NoUpdate);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(evento);
        // The distance is the sum of both axes: with a start distance of 10, a press at (40, 40)
        // becomes a drag at (46, 44). IniziaTrascinamento clears tastoPremuto_, so one press
        // starts at most one drag.
        if (lista && tastoPremuto_ != 0 &&
            (mouse->buttons() & (Qt::LeftButton | Qt::RightButton)) &&
            (mouse->position().toPoint() - pressione_).manhattanLength() >=
                QApplication::startDragDistance()) {
            IniziaTrascinamento();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(evento);
        if (lista) {
            tastoPremuto_ = 0;
            if (mouse->button() == Qt::LeftButton) {
                // The filter runs before the view has handled the release, which can still change
                // an extended selection. The call waits for the event loop so that it reads the
                // final state. The right button needs no wait, as its selection was made on the
                // press.
                QTimer::singleShot(0, this, [this] { ListView1_ItemClick(); });
            } else if (mouse->button() == Qt::RightButton) {
                ListView1_MouseUp(mouse->button());
                return true;
            }
        } else if (oggetto == PctLd) {
            PctLd_MouseUp(mouse->button());
        }
        break;
    }
    case QEvent::Resize:
        if (oggetto == PctLd) {
            // Keeps the scroll bar along the right edge: in a panel 600 wide with a bar of 16, it
            // starts at 584.
            VscLd->setGeometry(PctLd->width() - VscLd->sizeHint().width(), 0,
                               VscLd->sizeHint().width(), PctLd->height());
            if (ThumbOn)
                QTimer::singleShot(0, this, [this] {
                    // Tested again because the user may have left the thumbnail view between the
                    // resize and this delayed call.
                    if (ThumbOn)
                        MostraThumbnail();
                });
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *trascina = static_cast<QDropEvent *>(evento);
        const QMimeData *dati = trascina->mimeData();
        // Documents are accepted over the tree alone, files over the tree, the list and the
        // thumbnail panel. Since documents are tested first, a drag that carries both kinds counts
        // as documents on the tree. The cast fits both cases, as Qt's enter and move events derive
        // from QDropEvent.
        if (albero && dati->hasFormat(QLatin1String(kMimeDocumenti))) {
            QTreeWidgetItem *nodo = TreeView1->itemAt(trascina->position().toPoint());
            ImpostaNodoEvidenziato(nodo);
            trascina->acceptProposedAction();
            return true;
        }
        if ((albero || lista || oggetto == PctLd) && dati->hasUrls()) {
            if (albero)
                ImpostaNodoEvidenziato(TreeView1->itemAt(trascina->position().toPoint()));
            trascina->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *trascina = static_cast<QDropEvent *>(evento);
        const QMimeData *dati = trascina->mimeData();
        if (albero && dati->hasFormat(QLatin1String(kMimeDocumenti))) {
            QTreeWidgetItem *nodo = TreeView1->itemAt(trascina->position().toPoint());
            ImpostaNodoEvidenziato(nodo);
            QList<std::int32_t> codici;
            const QList<QByteArray> parti = dati->data(QLatin1String(kMimeDocumenti)).split(' ');
            // toInt gives 0 for a part that is not a number, and 0 is no document code, so such
            // parts are dropped.
            for (const QByteArray &p : parti)
                if (const int c = p.toInt(); c != 0)
                    codici << c;
            trascina->acceptProposedAction();
            // For a drag begun in this window this is the button IniziaTrascinamento stored. It is
            // read now because the work runs later from the event loop, after the drop has been
            // answered, and the shared value could have changed by then.
            const int tasto = int(Generiche::UltimoTastoMouse);
            auto *sorgente = qobject_cast<QWidget *>(trascina->source());
            QTimer::singleShot(0, this, [this, sorgente, codici, nodo, tasto] {
                TreeView1_DragDrop(sorgente, codici, nodo, tasto);
            });
            return true;
        }
        if ((albero || lista || oggetto == PctLd) && dati->hasUrls()) {
            QStringList file;
            // Addresses that are not local files are skipped, so FileTrascinati can receive an
            // empty list.
            for (const QUrl &u : dati->urls())
                if (u.isLocalFile())
                    file << u.toLocalFile();
            // Files dropped on the list go to the node whose documents it shows.
            QTreeWidgetItem *nodo =
                albero ? TreeView1->itemAt(trascina->position().toPoint()) : NodoElencato();
            trascina->acceptProposedAction();
            QTimer::singleShot(0, this, [this, file, nodo] { FileTrascinati(file, nodo); });
            return true;
        }
        break;
    }
    default:
        break;
    }
    return ui::Form::eventFilter(oggetto, evento);
}

void FrmExplorer::IniziaTrascinamento()
{
    // The button is kept in a local and the member cleared at once: exec below runs its own event
    // loop, and the release that ends the drag may not come back through eventFilter.
    const int tasto = tastoPremuto_;
    tastoPremuto_ = 0;
    QTreeWidgetItem *voce = ListView1->currentItem();
    // The drag must start from a selected current row, but it carries the whole selection, not
    // just that row.
    if (!voce || !voce->isSelected())
        return;
    const std::vector<std::int32_t> codici = DocumentiSelezionati();
    if (codici.empty())
        return;
    Generiche::UltimoTastoMouse = std::uint8_t(tasto);
    QByteArray testo;
    // Codes 12, 7 and 30 give "12 7 30 "; trimming the last space spares the receiver an empty
    // part.
    for (std::int32_t c : codici)
        testo += QByteArray::number(c) + ' ';
    auto *dati = new QMimeData;
    dati->setData(QLatin1String(kMimeDocumenti), testo.trimmed());
    auto *trascina =
        new QDrag(ThumbOn ? static_cast<QWidget *>(PctLd)
                          : (modo_ == VistaDettagli ? static_cast<QWidget *>(ListView1)
                                                    : static_cast<QWidget *>(IconeView1)));
    trascina->setMimeData(dati);
    // exec returns only when the drag is over. The drag object takes ownership of the mime data,
    // and Qt deletes the drag itself afterwards.
    trascina->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
}

void FrmExplorer::ImpostaCorrenteDaVoce()
{
    QTreeWidgetItem *voce = ListView1->currentItem();
    // A row can be current without being selected, for instance after Ctrl and a click have taken
    // it out of the selection. Then no document is current and the code is 0.
    Generiche::CodDocumentoCorrente = voce && voce->isSelected() ? CodiceVoce(voce) : 0;
}

// Makes the clicked row the current document and, while PREVIEW is pressed, brings the preview up
// to date in three attempts: the thumbnail, the document opened with mode "A", and last MostraFile
// with an empty path. An exception in either of the first two is logged and the next attempt
// follows, so a bad document does not stop the browsing.
void FrmExplorer::ListView1_ItemClick()
{
    ImpostaCorrenteDaVoce();
    if (Generiche::CodDocumentoCorrente == 0)
        return;
    if (!Pulsante(QStringLiteral("PREVIEW"))->isChecked())
        return;
    FrmPreview *anteprima = ui::Forms::instance<FrmPreview>();
    // The current item cannot be null here: a code other than 0 was read from it just above.
    const bool collegato = VoceCollegata(ListView1->currentItem());
    std::int32_t codice = Generiche::CodDocumentoCorrente;
    try {
        if (Generiche::ThumbnailAttivi && Postit::DisegnaThumbnail(codice, anteprima->Lead1, true,
                                                                   false, 0, QString(), collegato))
            return;
    } catch (const std::exception &e) {
        Errori::Registra(lcExplorer(), e, QStringLiteral("drawing the preview's thumbnail"));
    }
    try {
        if (MainApi::AccediDocumento(Generiche::CodDocumentoCorrente, QStringLiteral("A")))
            return;
    } catch (const std::exception &e) {
        Errori::Registra(lcExplorer(), e, QStringLiteral("opening the preview"));
    }
    anteprima->MostraFile(QString());
}

void FrmExplorer::ListView1_DblClick()
{
    // The second press of the double click set the button again. It is cleared before the document
    // opens, so that a later movement cannot start a drag if the release went to another window.
    tastoPremuto_ = 0;
    QTreeWidgetItem *voce = ListView1->currentItem();
    ImpostaCorrenteDaVoce();
    if (Generiche::CodDocumentoCorrente == 0 || !voce || !voce->isSelected())
        return;
    try {
        MainApi::AccediDocumento(Generiche::CodDocumentoCorrente, QStringLiteral("W"));
    } catch (const std::exception &e) {
        Errori::Registra(lcExplorer(), e, QStringLiteral("opening the document"));
    }
}

void FrmExplorer::ListView1_KeyDown(int KeyCode)
{
    if (KeyCode == 46) {
        EliminaDocumenti();
    } else if (KeyCode == 13) {
        QTreeWidgetItem *voce = ListView1->currentItem();
        if (voce && voce->isSelected()) {
            Generiche::CodDocumentoCorrente = CodiceVoce(voce);
            // Enter opens the document through the main window's menu action, so the current code
            // must be set before the trigger. If the current row is not selected, the code is
            // cleared and nothing opens.
            if (QAction *vedi = finestraPrincipale()
                                    ? finestraPrincipale()->Menu(QStringLiteral("mnuVeuver"))
                                    : nullptr)
                vedi->trigger();
        } else {
            Generiche::CodDocumentoCorrente = 0;
        }
    }
}

void FrmExplorer::ListView1_MouseUp(Qt::MouseButton tasto)
{
    ImpostaCorrenteDaVoce();
    if (tasto != Qt::RightButton)
        return;
    FinestraPrincipale *principale = finestraPrincipale();
    if (!principale)
        return;
    // The choice follows the current row, not the point clicked: after a right click on empty
    // space, a row still current and selected brings up the document menu. MnuPopup8 appears when
    // there is no such row.
    if (Generiche::CodDocumentoCorrente != 0) {
        // These entries belong to the main window, where other code may have changed them, so each
        // one is set again before the menu opens.
        for (const char *voce : {"MnuVariaDocumentoD", "MnuVisualizzaD", "mnuVeuver", "MnuStampaD",
                                 "mnusepdoc", "mnuSelectall", "mnusepdoc2", "mnuSelectinverse"})
            principale->MostraMenu(QLatin1String(voce), true);
        principale->MostraMenu(QStringLiteral("mnuThumb"), Generiche::ThumbnailAttivi);
        principale->MostraMenu(QStringLiteral("mnuMasterizza2"), false);
        principale->MostraMenu(QStringLiteral("mnuCreacoll2"), false);
        principale->PopupMenu(QStringLiteral("MnuPopUpTre"));
    } else {
        principale->PopupMenu(QStringLiteral("MnuPopup8"));
    }
}

void FrmExplorer::TreeView1_MouseDown(const QPoint &punto, Qt::MouseButton tasto)
{
    if (tasto != Qt::RightButton)
        return;
    SetFocus();
    // ControllaMenu reads a 0 in either coordinate as "no point given", so a click on the very
    // edge is moved by one pixel: (0, 35) becomes (1, 35).
    ControllaMenu(punto.x() == 0 ? 1 : punto.x(), punto.y() == 0 ? 1 : punto.y());
    if (FinestraPrincipale *principale = finestraPrincipale())
        principale->PopupMenu(QStringLiteral("PopUpDue"));
}

// Enables the entries of the tree's menu for the kind of node, read from the first letter of its
// key. With a point, the node under it is selected first; with a 0 coordinate the node already
// selected counts.
void FrmExplorer::ControllaMenu(int x, int y)
{
    QChar tipo = u'M';
    if (x != 0 && y != 0) {
        QTreeWidgetItem *nodo = TreeView1->itemAt(QPoint(x, y));
        if (nodo) {
            // The highlight moves without signals, so the list goes on showing the node it was
            // filled from. NodoSelezionato and NodoElencato can therefore differ after a right
            // click.
            const QSignalBlocker blocco(TreeView1);
            TreeView1->setCurrentItem(nodo);
        } else {
            // On empty space the null letter drops the selected node, the key stays empty and the
            // kind becomes M again two steps below, so the menu offers what it offers on the root.
            tipo = QChar();
        }
    }
    QTreeWidgetItem *selezionato = tipo.isNull() ? nullptr : NodoSelezionato();
    const QString chiave = selezionato ? ChiaveNodo(selezionato) : QString();
    tipo = chiave.isEmpty() ? QChar(u'M') : chiave.at(0);
    FinestraPrincipale *principale = finestraPrincipale();
    if (!principale)
        return;
    // Nodes of any other kind leave the entries as the last call set them.
    if (tipo != u'M' && tipo != u'C' && tipo != u'S')
        return;
    const bool radice = tipo == u'M', cartella = tipo == u'C', sotto = tipo == u'S';
    principale->AbilitaMenu(QStringLiteral("MnuNuovaCartella"), radice);
    principale->AbilitaMenu(QStringLiteral("MnuNuovaSCartella"), cartella);
    principale->AbilitaMenu(QStringLiteral("MnuNuovoDocumento"), cartella || sotto);
    principale->AbilitaMenu(QStringLiteral("mnuScanExt"), cartella || sotto);
    principale->AbilitaMenu(QStringLiteral("mnuInternet"), cartella);
    principale->AbilitaMenu(QStringLiteral("mnuModCS"), cartella || sotto);
    principale->AbilitaMenu(QStringLiteral("mnuEliminaCS"), sotto);
    // Only subfolders are deleted here; on a folder the disabled entry says where folders are.
    if (QAction *elimina = principale->Menu(QStringLiteral("mnuEliminaCS"))) {
        const QString dove = cartella ? MainApi::Testo(69) : QString();
        // Off a folder the text is empty, which clears the hint left by an earlier click on one.
        // QMenu does not show its actions' tooltips by default, so this is switched on for each
        // menu that holds the entry.
        elimina->setToolTip(dove);
        elimina->setStatusTip(dove);
        for (QObject *o : elimina->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(o))
                menu->setToolTipsVisible(true);
    }
}
