// The register window's frame: its controls, texts, opening and closing, the filter and the
// lists, and the rules of its boxes.
#include "protocol/FrmDatiAggiuntivi.h"

#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "protocol/CaselleRegistro.h"
#include "protocol/FrmDatiAggiuntiviRighe.h"
#include "protocol/ModDatiAgg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace registro
{

namespace
{
// ImageList1: 1 a document without protocol, 2 a numbered one; each made once, every row shares it.
const QVariant &immagine(int n)
{
    // The icons come from the application's style on the first call, so a QApplication must exist
    // by then; a style changed later does not alter pictures already made.
    static const QVariant senza = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    static const QVariant con = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
    // Numbers other than Protocollato all give the plain file icon, so an unset or unknown picture
    // number shows a document as unnumbered.
    return n == Protocollato ? con : senza;
}
} // namespace

namespace
{
// What a listed document's protocol column shows: nothing without an entry, else its number as
// the register writes it.
struct Numero {
    // Tells "no entry in the register" from "an entry whose number is 0": the first leaves the
    // column empty, the second still shows a text, though both carry the picture of an unnumbered
    // document.
    bool presente = false;
    int anno = 0;
    QString serie;
    qint64 protocollo = 0;
};

// One row of a list: its document's code, its two texts and its picture are kept as plain members
// and handed out on request, so that filling a list of thousands builds no per-cell values; the
// key ("D" and the code) and the protocol column's text are made when first asked for. Whatever
// is set later on the row (a number given, a new picture) goes into the same members and is shown
// as on any row.
class RigaRegistro : public QTreeWidgetItem
{
public:
    // The texts are taken by value and moved in, so a caller filling a list can hand over its
    // temporaries without a second copy.
    RigaRegistro(std::int32_t codice, QString titolo, Numero numero, int immagine)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), titolo_(std::move(titolo)),
          numero_(std::move(numero)), codice_(codice), immagine_(immagine)
    {
    }

    // Answers the view from the members. Only what they do not cover, such as fonts, colours or an
    // icon in column 1, is looked up in the base item's own storage.
    QVariant data(int column, int role) const override
    {
        // Display and edit roles give the same text, as in a standard item; asking for column 1 is
        // what makes the protocol text be built.
        if (column >= 0 && column < 2 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return column == 0 ? titolo_ : protocollo();
        if (column == 0) {
            // Code 57 is handed out as "D57" without being stored. A key given through setData
            // wins from then on, even if its number differs from codice_.
            if (role == Qt::UserRole)
                return chiave_.isNull() ? QLatin1Char('D') + QString::number(codice_) : chiave_;
            if (role == RuoloImmagine)
                return immagine_;
            // The icon is derived from the picture number at each request, so changing
            // RuoloImmagine is enough. An icon written to column 0 with setData would land in the
            // base item and never be read back here.
            if (role == Qt::DecorationRole)
                return immagine(immagine_);
        }
        return QTreeWidgetItem::data(column, role);
    }

    // The counterpart of data(): each role answered there from a member must be written to the
    // same member here, or a value set later would be stored in the base item and never shown.
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            titolo_ = value.toString();
        } else if (column == 1 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            // Marking the text as made stops protocollo() from later replacing it with one built
            // from numero_, which keeps the values the row was filled with.
            protocollo_ = value.toString();
            fatto_ = true;
        } else if (column == 0 && role == Qt::UserRole) {
            chiave_ = value.toString();
        } else if (column == 0 && role == RuoloImmagine) {
            immagine_ = value.toInt();
        } else {
            // The base stores the value and tells the view by itself, hence the return before the
            // notice below.
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        // The base item knows nothing of a change in these members; without this call the view
        // would keep the old text or icon until something else repainted the row.
        emitDataChanged();
    }

    // Copies the members too, so a cloned row keeps a key, picture or protocol text set after it
    // was filled. The base's copy does not carry the item type over, which is why rows are
    // recognised with dynamic_cast and not with type().
    QTreeWidgetItem *clone() const override { return new RigaRegistro(*this); }

    // The document's code, as the key holds it.
    std::int32_t codice() const
    {
        // With key "D57" the part after the first letter, 57, is the code; a key whose rest is not
        // a number gives 0.
        return chiave_.isNull() ? codice_ : QStringView(chiave_).mid(1).toInt();
    }

private:
    // Builds the text once and keeps it. Without an entry it stays a null string, and fatto_ is
    // set all the same so that the test is not repeated.
    const QString &protocollo() const
    {
        if (!fatto_) {
            if (numero_.presente)
                protocollo_ = ModDatiAgg::NumeroProtocolloTesto(numero_.anno, numero_.serie,
                                                                numero_.protocollo);
            fatto_ = true;
        }
        return protocollo_;
    }

    QString titolo_;
    Numero numero_;
    // Mutable, with fatto_, because the text is made inside data(), which is const.
    mutable QString protocollo_;
    QString chiave_; // set only when a key is given to the row later
    // The code the row was built with; codice() and data() look at it only while chiave_ is null.
    std::int32_t codice_;
    int immagine_;
    mutable bool fatto_ = false;
};
} // namespace

// Gives the document code of any list row. The program's own rows answer from a member without
// building the key; other items are read through their stored key, "D57" giving 57. A null row or
// an unreadable key gives 0.
std::int32_t codiceRiga(const QTreeWidgetItem *riga)
{
    if (const auto *r = dynamic_cast<const RigaRegistro *>(riga))
        return r->codice();
    return riga ? riga->data(0, Qt::UserRole).toString().mid(1).toInt() : 0;
}

// Changes a row's picture, whatever class the row is. The row must not be null: it is used without
// a test.
void impostaImmagine(QTreeWidgetItem *riga, int n)
{
    // The number itself is kept under RuoloImmagine for both kinds of row, so it can be read back
    // in the same way from either.
    riga->setData(0, RuoloImmagine, n);
    // A row of the lists shows its picture's icon by itself; any other row is given it.
    if (!dynamic_cast<RigaRegistro *>(riga))
        riga->setData(0, Qt::DecorationRole, immagine(n));
}

// Makes a row from ready texts instead of a record. It belongs to no list yet: the caller must add
// it to one or delete it.
QTreeWidgetItem *nuovaRiga(const QString &chiave, const QString &titolo, const QString &protocollo,
                           int n)
{
    // The empty Numero says "no entry", but the text set below marks the protocol column as made,
    // so nothing is computed from it.
    auto *riga = new RigaRegistro(QStringView(chiave).mid(1).toInt(), titolo, Numero{}, n);
    // The key is stored as given as well as parsed, so the row hands back exactly this text even
    // where it is not "D" and a plain number.
    riga->setData(0, Qt::UserRole, chiave);
    riga->setText(1, protocollo);
    return riga;
}

// Gives the window's three lists their common look and behaviour; the header texts come later,
// from ImpostaLingua.
void preparaLista(QTreeWidget *lista)
{
    lista->setColumnCount(2);
    lista->setRootIsDecorated(false);
    // All rows being of one height, the view need not measure each one, which matters with lists
    // of thousands.
    lista->setUniformRowHeights(true);
    lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header reports clicks on its sections only while they are clickable, and ListView1 sorts
    // on those clicks.
    lista->header()->setSectionsClickable(true);
    lista->header()->setStretchLastSection(true);
    lista->setColumnWidth(0, ui::toPixels(3000));
}

// Returns the first column of the first row, or an invalid QVariant when the query finds no row.
// Parameters are bound rather than written into the SQL, and a database error passes on to the
// caller, since nothing is caught here.
QVariant primoValore(const QString &sql, const QVariantList &parametri)
{
    db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
    return rs.EOF_() ? QVariant() : rs.value(0);
}

} // namespace registro

using namespace registro;

namespace
{

// Makes a child control and names it. The parent owns it and deletes it, so the window keeps plain
// pointers.
template <class T> T *crea(QWidget *genitore, const QString &nome)
{
    auto *w = new T(genitore);
    w->setObjectName(nome);
    return w;
}

template <class T> T *crea(QWidget *genitore, const char *nome)
{
    return crea<T>(genitore, QString::fromLatin1(nome));
}

QString testo(int id)
{
    return MainApi::Testo(id);
}

// The "/" drawn between number, series and year.
QLabel *barra(QWidget *genitore)
{
    auto *l = new QLabel(QStringLiteral("/"), genitore);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Makes a narrow box of fixed width, given in design units that toPixels converts. A lunghezza of
// 0 leaves the box's own length limit in place.
QLineEdit *casellaCorta(QWidget *genitore, const char *nome, int larghezza, int lunghezza = 0)
{
    auto *c = crea<QLineEdit>(genitore, nome);
    c->setFixedWidth(ui::toPixels(larghezza));
    if (lunghezza > 0)
        c->setMaxLength(lunghezza);
    return c;
}

QLineEdit *casellaAnno(QWidget *genitore, const char *nome)
{
    auto *c = casellaCorta(genitore, nome, 700);
    // Up to four digits, with "_" shown in the places not filled. The mask permits digits without
    // requiring them, so a box can be left with a partial year such as "20__".
    c->setInputMask(QStringLiteral("0000;_"));
    return c;
}

// Number, series and year in one row: "n / s / yyyy".
QHBoxLayout *rigaProtocollo(QWidget *genitore, QLineEdit *numero, QLineEdit *serie, QLineEdit *anno)
{
    // The layout is made without a parent; the one it is added to takes it over. The closing
    // stretch keeps the three boxes together on the left.
    auto *h = new QHBoxLayout;
    h->addWidget(numero);
    h->addWidget(barra(genitore));
    h->addWidget(serie);
    h->addWidget(barra(genitore));
    h->addWidget(anno);
    h->addStretch();
    return h;
}

const QRegularExpression &nomeTabella()
{
    // Anchored at both ends, so "Temp12" passes while "Temp" or "Temp12 x" does not. The check
    // counts because a table name cannot be a bound parameter: CostruisciSelect writes it into the
    // SQL text.
    static const QRegularExpression nome(QStringLiteral("^Temp[0-9]+$"));
    return nome;
}

} // namespace

// Builds the whole window without texts and without reading any document: Form_Load sets the texts
// and the first show fills the list. The pages must exist before the connections below, whose
// handlers use controls from all three.
FrmDatiAggiuntivi::FrmDatiAggiuntivi() : ui::Form(ui::FormKind::MdiChild)
{
    // A fixed border, without maximise and minimise buttons.
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto *colonna = new QVBoxLayout(this);
    // The window is as large as its texts need in the font it is shown with, and never smaller
    // than its designed size.
    colonna->setSizeConstraint(QLayout::SetFixedSize);
    auto *opzioni = new QHBoxLayout;
    for (int i = 0; i < 3; ++i)
        OptOpzioni[i] = crea<QRadioButton>(this, ui::arrayName(QStringLiteral("OptOpzioni"), i));
    // The index is the filter's number, not the place on screen: 0 lists documents without a
    // protocol, 1 the numbered ones, 2 every one. CostruisciSelect and OptOpzioni_Click depend on
    // these numbers, so the buttons may be moved but not renumbered.
    opzioni->addWidget(OptOpzioni[2]);
    opzioni->addWidget(OptOpzioni[0]);
    opzioni->addWidget(OptOpzioni[1]);
    opzioni->addStretch();
    colonna->addLayout(opzioni);
    SSTab1 = crea<QTabWidget>(this, "SSTab1");
    SSTab1->setMinimumSize(ui::toPixels(8760), ui::toPixels(5040));
    colonna->addWidget(SSTab1, 1);
    for (int i = 0; i < 3; ++i) {
        auto *pagina = new QWidget;
        // The page becomes the tab widget's child here. Its title stays empty until ImpostaLingua.
        SSTab1->addTab(pagina, QString());
        if (i == 0)
            creaScheda0(pagina);
        else if (i == 1)
            creaScheda1(pagina);
        else
            creaScheda2(pagina);
    }
    // The filter options come first in the tab order.
    setTabOrder(OptOpzioni[0], OptOpzioni[1]);
    setTabOrder(OptOpzioni[1], OptOpzioni[2]);
    setTabOrder(OptOpzioni[2], SSTab1);

    // The filter options exclude one another only: the print options of tab 2 are radio buttons
    // of the same window too, and one of them set let a click take the filter's option off.
    auto *filtri = new QButtonGroup(this);
    filtri->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        filtri->addButton(OptOpzioni[i], i);
        // Also fires when the choice is set from code, which is how showEvent starts the first
        // listing. The button going off fires too and is passed over, so a change of filter lists
        // once.
        connect(OptOpzioni[i], &QRadioButton::toggled, this, [this, i](bool scelta) {
            if (scelta)
                OptOpzioni_Click(i);
        });
        // Choosing the option already set lists again what it says.
        connect(OptOpzioni[i], &QRadioButton::pressed, this,
                [this, i] { opzioneGiaScelta_ = OptOpzioni[i]->isChecked(); });
        // The press comes before the button changes and the click after it. An option that was off
        // stores false, is listed by toggled and skipped here; one already on causes no toggled
        // and is listed here. Either way a click lists once, and exchange clears the mark for the
        // next one.
        connect(OptOpzioni[i], &QRadioButton::clicked, this, [this, i] {
            if (std::exchange(opzioneGiaScelta_, false))
                OptOpzioni_Click(i);
        });
        connect(OptStampa[i], &QRadioButton::toggled, this, [this, i](bool scelta) {
            if (scelta)
                OptStampa_Click(i);
        });
    }
    // Connected only now because adding the first page already makes it current and emits this
    // signal, which would fill a list while the window is still being built.
    connect(SSTab1, &QTabWidget::currentChanged, this, &FrmDatiAggiuntivi::SSTab1_Click);

    // Esc closes the window; Enter starts the run of tab 1, its default button, on that tab.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The keys act only while the focus is in this window or its children, so other windows in the
    // same frame keep their own Esc and Enter.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &FrmDatiAggiuntivi::Command2_Click);
    // The main Enter key and the keypad's have different key codes, so each needs its own
    // shortcut.
    for (int tasto : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *invio = new QShortcut(QKeySequence(tasto), this);
        invio->setContext(Qt::WidgetWithChildrenShortcut);
        connect(invio, &QShortcut::activated, this, [this] {
            // The shortcut calls the handler without passing through the button, so the button's
            // disabled state has to be tested here.
            if (SSTab1->currentIndex() == 1 && CmdOk->isEnabled())
                CmdOk_Click();
        });
    }
}

FrmDatiAggiuntivi::~FrmDatiAggiuntivi() = default;

// Lays out the first tab: the list beside the preview, below them the data of one document, and
// the buttons last.
void FrmDatiAggiuntivi::creaScheda0(QWidget *p)
{
    auto *griglia = new QGridLayout(p);
    ListView1 = crea<QTreeWidget>(p, "ListView1");
    preparaLista(ListView1);
    // Replaces the multiple selection set by preparaLista: this tab shows and edits one document
    // at a time.
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    griglia->addWidget(ListView1, 0, 0);

    // The preview: a picture box of 150 pixels and the imaging control inside it.
    Picture1 = crea<QWidget>(p, "Picture1");
    Picture1->setFixedSize(152, 152);
    Picture1->setAutoFillBackground(true);
    Lead1 = crea<image::ImageView>(Picture1, "Lead1");
    // Placed by hand, since Picture1 has no layout; a change to the size of one needs the same
    // change to the other.
    Lead1->setGeometry(0, 0, 151, 151);
    Lead1->setFrameShape(QFrame::NoFrame);
    Lead1->hide();
    griglia->addWidget(Picture1, 0, 1, Qt::AlignTop);

    Frame1 = crea<QGroupBox>(p, "Frame1");
    auto *g = new QGridLayout(Frame1);
    Label2 = crea<QLabel>(Frame1, "Label2");
    MskNrProtocollo = casellaCorta(Frame1, "MskNrProtocollo", 1335);
    // One character, as cambiaSerie keeps no more than the first one for the current series.
    TxtSerie = casellaCorta(Frame1, "TxtSerie", 360, 1);
    MskAnno = casellaAnno(Frame1, "MskAnno");
    Label16 = crea<QLabel>(Frame1, "Label16");
    DocNumero_TB = casellaCorta(Frame1, "DocNumero_TB", 1335, 9);
    DocSerie_TB = casellaCorta(Frame1, "DocSerie_TB", 360, 1);
    Label17 = crea<QLabel>(Frame1, "Label17");
    DocData_MEB = crea<CasellaData>(Frame1, "DocData_MEB");
    Label18 = crea<QLabel>(Frame1, "Label18");
    DocUbicazione_TB = crea<QLineEdit>(Frame1, "DocUbicazione_TB");
    Label4 = crea<QLabel>(Frame1, "Label4");
    MskDtEmesso = crea<CasellaData>(Frame1, "MskDtEmesso");
    Label5 = crea<QLabel>(Frame1, "Label5");
    MskDtRicevuto = crea<CasellaData>(Frame1, "MskDtRicevuto");
    Label6 = crea<QLabel>(Frame1, "Label6");
    TxtMittente = crea<QLineEdit>(Frame1, "TxtMittente");
    Label3 = crea<QLabel>(Frame1, "Label3");
    TxtDestinatario = crea<QLineEdit>(Frame1, "TxtDestinatario");
    TxtDestinatario->setMaxLength(15);
    Label7 = crea<QLabel>(Frame1, "Label7");
    TxtNote = crea<QLineEdit>(Frame1, "TxtNote");
    for (CasellaData *d : {DocData_MEB, MskDtEmesso, MskDtRicevuto})
        d->setFixedWidth(ui::toPixels(1400));
    for (QLineEdit *c : {DocUbicazione_TB, TxtMittente, TxtDestinatario})
        c->setMinimumWidth(ui::toPixels(2000));

    g->addWidget(Label2, 0, 0);
    g->addLayout(rigaProtocollo(Frame1, MskNrProtocollo, TxtSerie, MskAnno), 0, 1);
    g->addWidget(Label16, 0, 2);
    auto *numero = new QHBoxLayout;
    numero->addWidget(DocNumero_TB);
    numero->addWidget(barra(Frame1));
    numero->addWidget(DocSerie_TB);
    numero->addStretch();
    g->addLayout(numero, 0, 3);
    g->addWidget(Label17, 1, 0);
    g->addWidget(DocData_MEB, 1, 1);
    g->addWidget(Label18, 1, 2);
    g->addWidget(DocUbicazione_TB, 1, 3);
    g->addWidget(Label4, 2, 0);
    g->addWidget(MskDtEmesso, 2, 1);
    g->addWidget(Label5, 2, 2);
    g->addWidget(MskDtRicevuto, 2, 3);
    g->addWidget(Label6, 3, 0);
    g->addWidget(TxtMittente, 3, 1);
    g->addWidget(Label3, 3, 2);
    g->addWidget(TxtDestinatario, 3, 3);
    g->addWidget(Label7, 4, 0);
    g->addWidget(TxtNote, 4, 1, 1, 3);
    g->setColumnStretch(3, 1);
    griglia->addWidget(Frame1, 1, 0, 1, 2);

    auto *basso = new QHBoxLayout;
    ChkMostra = crea<QCheckBox>(p, "ChkMostra");
    ProSuccessivo = crea<QCheckBox>(p, "ProSuccessivo");
    ProSuccessivo->setChecked(true);
    ChkProProtocollo = crea<QCheckBox>(p, "ChkProProtocollo");
    ChkProProtocollo->setChecked(true);
    Command1 = crea<QPushButton>(p, "Command1");
    // Stays off until abilitaCommand1 finds both rows in the list and a document shown.
    Command1->setEnabled(false);
    Command2 = crea<QPushButton>(p, "Command2");
    basso->addWidget(ChkMostra);
    basso->addWidget(ProSuccessivo);
    basso->addWidget(ChkProProtocollo);
    basso->addStretch();
    basso->addWidget(Command1);
    basso->addWidget(Command2);
    griglia->addLayout(basso, 2, 0, 1, 2);
    // Only the list's row takes spare height; the data and the buttons keep theirs.
    griglia->setRowStretch(0, 1);

    // The lambda drops the item and column the signal carries. The arrow keys reach the same
    // VediDocumento through eventFilter.
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { VediDocumento(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            &FrmDatiAggiuntivi::ListView1_ColumnClick);
    // Installed on the list itself and not on its viewport, because the list has the focus and
    // receives the keys.
    ListView1->installEventFilter(this);
    // Clicked, not toggled: the handler answers the user and does not run when code changes the
    // box.
    connect(ChkMostra, &QCheckBox::clicked, this, &FrmDatiAggiuntivi::ChkMostra_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmDatiAggiuntivi::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmDatiAggiuntivi::Command2_Click);
}

// Lays out the batch tab: the documents in Lista, those moved over in Lista2, and under them the
// choices applied to the run.
void FrmDatiAggiuntivi::creaScheda1(QWidget *p)
{
    auto *colonna = new QVBoxLayout(p);
    Label9 = crea<QLabel>(p, "Label9");
    Label9->setWordWrap(true);
    colonna->addWidget(Label9);

    auto *liste = new QHBoxLayout;
    Lista = crea<QTreeWidget>(p, "Lista");
    Lista2 = crea<QTreeWidget>(p, "Lista2");
    auto *pulsanti = new QVBoxLayout;
    CmdAggiungi = crea<QPushButton>(p, "CmdAggiungi");
    Command4 = crea<QPushButton>(p, "Command4");
    Command5 = crea<QPushButton>(p, "Command5");
    Command6 = crea<QPushButton>(p, "Command6");
    // Symbols and not words, so they are set once here and ImpostaLingua leaves them alone.
    const std::pair<QPushButton *, const char *> frecce[] = {
        {CmdAggiungi, ">"}, {Command4, ">>"}, {Command5, "<"}, {Command6, "<<"}};
    pulsanti->addStretch();
    for (const auto &[b, t] : frecce) {
        b->setText(QString::fromLatin1(t));
        b->setFixedWidth(ui::toPixels(600));
        pulsanti->addWidget(b);
    }
    pulsanti->addStretch();
    // Mouse and drag events arrive at a list's viewport, so the filter that feeds trascinamento is
    // installed there; installed on the list it would not see them.
    for (QTreeWidget *l : {Lista, Lista2}) {
        preparaLista(l);
        l->setAcceptDrops(true);
        l->viewport()->setAcceptDrops(true);
        l->viewport()->installEventFilter(this);
    }
    liste->addWidget(Lista, 1);
    liste->addLayout(pulsanti);
    liste->addWidget(Lista2, 1);
    colonna->addLayout(liste, 1);

    auto *opzioni = new QHBoxLayout;
    auto *sinistra = new QVBoxLayout;
    ChkValorizza = crea<QCheckBox>(p, "ChkValorizza");
    FrmProtocolli = crea<QGroupBox>(p, "FrmProtocolli");
    auto *fp = new QHBoxLayout(FrmProtocolli);
    Label8 = crea<QLabel>(FrmProtocolli, "Label8");
    MskProtocollo = casellaCorta(FrmProtocolli, "MskProtocollo", 1335);
    TxtSerie2 = casellaCorta(FrmProtocolli, "TxtSerie2", 360, 1);
    MskAnno1 = casellaAnno(FrmProtocolli, "MskAnno1");
    fp->addWidget(Label8);
    fp->addLayout(rigaProtocollo(FrmProtocolli, MskProtocollo, TxtSerie2, MskAnno1));
    ChkElimina = crea<QCheckBox>(p, "ChkElimina");
    ChkEliminaAltri = crea<QCheckBox>(p, "ChkEliminaAltri");
    sinistra->addWidget(ChkValorizza);
    sinistra->addWidget(FrmProtocolli);
    sinistra->addWidget(ChkElimina);
    sinistra->addWidget(ChkEliminaAltri);
    sinistra->addStretch();
    opzioni->addLayout(sinistra);

    FrmAltriDati = crea<QGroupBox>(p, "FrmAltriDati");
    auto *fa = new QGridLayout(FrmAltriDati);
    ChkAltri = crea<QCheckBox>(FrmAltriDati, "ChkAltri");
    Label13 = crea<QLabel>(FrmAltriDati, "Label13");
    MSkRicevutoIl = crea<CasellaData>(FrmAltriDati, "MSkRicevutoIl");
    Label10 = crea<QLabel>(FrmAltriDati, "Label10");
    TxtEmesso = crea<QLineEdit>(FrmAltriDati, "TxtEmesso");
    Label14 = crea<QLabel>(FrmAltriDati, "Label14");
    MskDtEmessoIl = crea<CasellaData>(FrmAltriDati, "MskDtEmessoIl");
    Label12 = crea<QLabel>(FrmAltriDati, "Label12");
    TxtRicevuto = crea<QLineEdit>(FrmAltriDati, "TxtRicevuto");
    Label19 = crea<QLabel>(FrmAltriDati, "Label19");
    DocUbicazione1_TB = crea<QLineEdit>(FrmAltriDati, "DocUbicazione1_TB");
    for (CasellaData *d : {MSkRicevutoIl, MskDtEmessoIl})
        d->setFixedWidth(ui::toPixels(1400));
    for (QLineEdit *c : {TxtEmesso, TxtRicevuto})
        c->setMinimumWidth(ui::toPixels(2000));
    fa->addWidget(ChkAltri, 0, 0, 1, 4);
    fa->addWidget(Label13, 1, 0);
    fa->addWidget(MSkRicevutoIl, 1, 1);
    fa->addWidget(Label10, 1, 2);
    fa->addWidget(TxtEmesso, 1, 3);
    fa->addWidget(Label14, 2, 0);
    fa->addWidget(MskDtEmessoIl, 2, 1);
    fa->addWidget(Label12, 2, 2);
    fa->addWidget(TxtRicevuto, 2, 3);
    fa->addWidget(Label19, 3, 0);
    fa->addWidget(DocUbicazione1_TB, 3, 1, 1, 3);
    fa->setColumnStretch(3, 1);
    opzioni->addWidget(FrmAltriDati, 1);
    colonna->addLayout(opzioni);

    auto *basso = new QHBoxLayout;
    CmdOk = crea<QPushButton>(p, "CmdOk");
    CmdOk->setText(QStringLiteral("OK"));
    // The Enter shortcut tests this state as well, so a disabled button also stops the run from
    // the keyboard.
    CmdOk->setEnabled(false);
    Command8 = crea<QPushButton>(p, "Command8");
    basso->addStretch();
    basso->addWidget(CmdOk);
    basso->addWidget(Command8);
    colonna->addLayout(basso);

    // As designed: the batch's boxes wait for their options.
    for (QWidget *w : std::initializer_list<QWidget *>{TxtEmesso, TxtRicevuto, DocUbicazione1_TB,
                                                       MskProtocollo, TxtSerie2})
        w->setEnabled(false);

    connect(CmdAggiungi, &QPushButton::clicked, this, &FrmDatiAggiuntivi::CmdAggiungi_Click);
    connect(Command4, &QPushButton::clicked, this, &FrmDatiAggiuntivi::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &FrmDatiAggiuntivi::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &FrmDatiAggiuntivi::Command6_Click);
    // Toggled, not clicked, for these four: OptOpzioni_Click and ModoRidotto clear boxes from
    // code, and the handlers must run then too, so that what depends on a box follows it.
    connect(ChkValorizza, &QCheckBox::toggled, this, &FrmDatiAggiuntivi::ChkValorizza_Click);
    connect(ChkAltri, &QCheckBox::toggled, this, &FrmDatiAggiuntivi::ChkAltri_Click);
    connect(ChkElimina, &QCheckBox::toggled, this, &FrmDatiAggiuntivi::ChkElimina_Click);
    connect(ChkEliminaAltri, &QCheckBox::toggled, this, &FrmDatiAggiuntivi::ChkEliminaAltri_Click);
    connect(CmdOk, &QPushButton::clicked, this, &FrmDatiAggiuntivi::CmdOk_Click);
    connect(Command8, &QPushButton::clicked, this, &FrmDatiAggiuntivi::Command8_Click);
}

// Lays out the print tab. It must run after creaScheda0 and creaScheda1, because its last loop
// installs the window's event filter on boxes those two have made; called earlier, it would use
// pointers not yet set.
void FrmDatiAggiuntivi::creaScheda2(QWidget *p)
{
    auto *colonna = new QVBoxLayout(p);
    TipoStampa = crea<QGroupBox>(p, "TipoStampa");
    auto *t = new QVBoxLayout(TipoStampa);
    for (int i = 0; i < 3; ++i) {
        OptStampa[i] =
            crea<QRadioButton>(TipoStampa, ui::arrayName(QStringLiteral("OptStampa"), i));
        t->addWidget(OptStampa[i]);
    }
    // Set before the constructor connects toggled, so OptStampa_Click does not run for this first
    // choice; the range frame is therefore hidden explicitly further down.
    OptStampa[0]->setChecked(true);
    auto *serie = new QHBoxLayout;
    Label15 = crea<QLabel>(TipoStampa, "Label15");
    Serie_TB = casellaCorta(TipoStampa, "Serie_TB", 360, 1);
    serie->addWidget(Label15);
    serie->addWidget(Serie_TB);
    serie->addStretch();
    t->addLayout(serie);
    ChkInfAggiuntive = crea<QCheckBox>(TipoStampa, "ChkInfAggiuntive");
    ChkInfAggiuntive->setChecked(true);
    t->addWidget(ChkInfAggiuntive);

    FrmStampa = crea<QGroupBox>(TipoStampa, "FrmStampa");
    auto *g = new QGridLayout(FrmStampa);
    for (int i = 0; i < 3; ++i)
        Label1[i] = crea<QLabel>(FrmStampa, ui::arrayName(QStringLiteral("Label1"), i));
    Label11 = crea<QLabel>(FrmStampa, "Label11");
    // Only indexes 2 and 3 of Anno_TB are filled here, and 0 and 1 of Protocollo_TB; eventFilter
    // and SSTab1_Click use the same ones.
    for (int i : {2, 3}) {
        // Created with an empty name and named on the next line, since casellaCorta takes a plain
        // character string and arrayName's result is a QString.
        Anno_TB[i] = casellaCorta(FrmStampa, "", 700, 4);
        Anno_TB[i]->setObjectName(ui::arrayName(QStringLiteral("Anno_TB"), i));
    }
    for (int i : {0, 1}) {
        Protocollo_TB[i] = casellaCorta(FrmStampa, "", 1335, 10);
        Protocollo_TB[i]->setObjectName(ui::arrayName(QStringLiteral("Protocollo_TB"), i));
    }
    // Headings in row 0, then one row for each end of the range: Anno_TB[2] goes with
    // Protocollo_TB[0], Anno_TB[3] with Protocollo_TB[1].
    g->addWidget(Label1[1], 0, 1);
    g->addWidget(Label11, 0, 2);
    g->addWidget(Label1[0], 1, 0);
    g->addWidget(Anno_TB[2], 1, 1);
    g->addWidget(Protocollo_TB[0], 1, 2);
    g->addWidget(Label1[2], 2, 0);
    g->addWidget(Anno_TB[3], 2, 1);
    g->addWidget(Protocollo_TB[1], 2, 2);
    g->setColumnStretch(3, 1);
    FrmStampa->hide();
    t->addWidget(FrmStampa);
    colonna->addWidget(TipoStampa);

    auto *basso = new QHBoxLayout;
    CmdStampa = crea<QPushButton>(p, "CmdStampa");
    basso->addStretch();
    basso->addWidget(CmdStampa);
    colonna->addLayout(basso);
    colonna->addStretch();
    connect(CmdStampa, &QPushButton::clicked, this, &FrmDatiAggiuntivi::CmdStampa_Click);

    // The boxes with rules of their own.
    for (QWidget *w : std::initializer_list<QWidget *>{
             MskNrProtocollo,   TxtSerie,         MskAnno,         DocSerie_TB, DocUbicazione_TB,
             MskDtEmesso,       MskDtRicevuto,    DocData_MEB,     TxtMittente, TxtDestinatario,
             MskProtocollo,     TxtSerie2,        MskAnno1,        TxtEmesso,   TxtRicevuto,
             DocUbicazione1_TB, MSkRicevutoIl,    MskDtEmessoIl,   Serie_TB,    Anno_TB[2],
             Anno_TB[3],        Protocollo_TB[0], Protocollo_TB[1]})
        w->installEventFilter(this);
}

// --- Texts, opening and closing ---

void FrmDatiAggiuntivi::ImpostaLingua()
{
    // Gives every control its text by number. Form_Load calls it before adatta, so the window is
    // measured with the texts it will really show.
    setCaption(testo(890));
    OptOpzioni[2]->setText(testo(838));
    OptOpzioni[0]->setText(testo(839));
    OptOpzioni[1]->setText(testo(840));
    SSTab1->setTabText(0, testo(853));
    SSTab1->setTabText(1, testo(854));
    SSTab1->setTabText(2, testo(855));
    Frame1->setTitle(testo(841));
    // Some numbers serve two labels, for example 847 for Label5 on the first tab and Label13 on
    // the second, so changing such a text changes both places.
    const std::pair<QLabel *, int> etichette[] = {
        {Label2, 842},  {Label16, 843},   {Label18, 844}, {Label4, 845},    {Label3, 846},
        {Label5, 847},  {Label6, 848},    {Label7, 849},  {Label9, 863},    {Label8, 857},
        {Label13, 847}, {Label10, 848},   {Label14, 862}, {Label12, 846},   {Label19, 844},
        {Label15, 866}, {Label1[1], 869}, {Label11, 773}, {Label1[0], 870}, {Label1[2], 871}};
    for (const auto &[etichetta, id] : etichette)
        etichetta->setText(testo(id));
    Label17->setText(testo(229));
    ChkMostra->setText(testo(850));
    ProSuccessivo->setText(testo(851));
    ChkProProtocollo->setText(testo(852));
    Command1->setText(testo(74));
    Command2->setText(testo(25));
    ChkValorizza->setText(testo(856));
    ChkAltri->setText(testo(861));
    ChkElimina->setText(testo(858));
    ChkEliminaAltri->setText(testo(859));
    Command8->setText(testo(25));
    TipoStampa->setTitle(testo(865));
    OptStampa[0]->setText(testo(864));
    OptStampa[1]->setText(testo(867));
    OptStampa[2]->setText(testo(868));
    ChkInfAggiuntive->setText(testo(872));
    CmdStampa->setText(testo(102));
    // The same two headings for the three lists, matching the title and protocol columns a row
    // answers for.
    for (QTreeWidget *l : {ListView1, Lista, Lista2})
        l->setHeaderLabels({testo(593), testo(773)});
}

// Both conditions must hold: numbering type 3 counts as no register even while ProtocolloAttivo is
// set. The answer decides the reduced mode, the first listing and whether tab 1 stays open when
// every document is listed.
bool FrmDatiAggiuntivi::registroAttivo() const
{
    return ModDatiAgg::TipoNumerazione != 3 && ModDatiAgg::ProtocolloAttivo;
}

// Runs before the selection is handed to the window, so nothing here may read NomeTemp or fill a
// list; that waits for showEvent.
void FrmDatiAggiuntivi::Form_Load()
{
    ImpostaLingua();
    ThumbOn = Generiche::ThumbnailAttivi;
    adatta();
    Move(0, 0);
    if (!registroAttivo())
        ModoRidotto();
}

// Cuts the window down to what works without the register: no numbering or removal choices, no
// number, series or year boxes, and only the filter that lists every document.
void FrmDatiAggiuntivi::ModoRidotto()
{
    ui::MsgBox(testo(929), ui::vbInformation, ui::ProductName);
    // Unchecked before being hidden, because a hidden box keeps its state and could still count in
    // a run.
    for (QCheckBox *c : {ChkValorizza, ChkElimina}) {
        c->setChecked(false);
        c->hide();
    }
    FrmProtocolli->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{MskNrProtocollo, MskAnno, TxtSerie,
                                                       MskProtocollo, MskAnno1, TxtSerie2})
        w->setEnabled(false);
    OptOpzioni[0]->hide();
    OptOpzioni[1]->hide();
    // Set now, listed when the window first shows: the selection is not known before.
    const QSignalBlocker fermo(OptOpzioni[2]);
    // With signals held, toggled does not reach OptOpzioni_Click; showEvent makes that call itself
    // once the table's name is known.
    OptOpzioni[2]->setChecked(true);
}

// Sizes the surrounding window to the contents. It runs at load and again at the first show, when
// the font in use may ask for a different size.
void FrmDatiAggiuntivi::adatta()
{
    // Without a surrounding window there is nothing to resize: the layout's fixed size constraint
    // already does the work.
    if (outerWindow() == this)
        return;
    // Each tab is laid out once in the window's own font, so that the largest one fits.
    {
        // Turning the pages would otherwise run SSTab1_Click for each, filling lists and clearing
        // Lista2 only to measure them.
        const QSignalBlocker fermo(SSTab1);
        const int corrente = SSTab1->currentIndex();
        // Goes through the pages from last to first, then puts back the one that was current, so
        // the user sees no change of tab.
        for (int i = SSTab1->count() - 1; i >= 0; --i) {
            SSTab1->setCurrentIndex(i);
            SSTab1->currentWidget()->layout()->activate();
        }
        SSTab1->setCurrentIndex(corrente);
    }
    // After the pages, since the window's own layout adds up their sizes; the size hint on the
    // next line is right only once both are done.
    layout()->activate();
    outerWindow()->resize(outerWindow()->sizeHint());
}

void FrmDatiAggiuntivi::showEvent(QShowEvent *e)
{
    ui::Form::showEvent(e);
    // A window receives this event again whenever it is shown anew. The mark keeps the focus, the
    // filter and the lists as the user left them.
    if (mostrata_)
        return;
    mostrata_ = true;
    adatta();
    // The first option of the tab order takes the focus and with it the choice: the documents
    // without a protocol; without the register, every document.
    if (registroAttivo()) {
        OptOpzioni[0]->setFocus();
        // Nothing has been chosen yet, so this changes the button and toggled runs
        // OptOpzioni_Click(0), which fills the list.
        OptOpzioni[0]->setChecked(true);
    } else {
        // Option 2 was already set in ModoRidotto with its signals held; setting it again would
        // emit nothing, hence the direct call.
        OptOpzioni_Click(2);
    }
}

// Contatori is handed over by ApriDatiAggiuntivi and held as long as the window is open. The
// argument is left untouched, so the closing goes on.
void FrmDatiAggiuntivi::Form_Unload(int &)
{
    // The counters go back to the other programs.
    Contatori.reset();
}

// Refills the list of the tab just opened, so it shows the current filter and any numbers given
// meanwhile. As RiempiLista also empties Lista2, leaving the batch tab and coming back discards
// the documents moved there.
void FrmDatiAggiuntivi::SSTab1_Click(int Scheda)
{
    if (Scheda == 0) {
        RiempiLista(ListView1);
    } else if (Scheda == 1) {
        RiempiLista(Lista);
    } else {
        // Opening the print tab writes the current series and year over whatever was typed before;
        // both ends of the range start from the same year.
        Serie_TB->setText(ModDatiAgg::SerieProtocollo);
        const QString anno = QString::number(ModDatiAgg::AnnoProtocollo);
        Anno_TB[2]->setText(anno);
        Anno_TB[3]->setText(anno);
    }
}

// --- The list and its filter ---

QString FrmDatiAggiuntivi::CostruisciSelect() const
{
    // Builds the query for the chosen filter, or an empty string when no option is set.
    // RiempiLista reads the five columns by position, so their order here and the indexes there
    // must change together.
    int filtro = -1;
    for (int i = 0; i < 3 && filtro < 0; ++i)
        if (OptOpzioni[i]->isChecked())
            filtro = i;
    // The table's name is the program's own; anything else lists nothing.
    if (filtro < 0 || !nomeTabella().match(NomeTemp).hasMatch())
        return QString();
    // The selection leads the joins (a cross join keeps that order): its documents are looked
    // up by their codes, never every document of the archive read to find them, and its rows
    // were written in their codes' order, so the rows come sorted by code without a sort. A
    // document's entry is looked at before its row, so the filter passes over the documents it
    // leaves out without reading them; the numbered documents are those with an entry (an inner
    // join).
    QString sql =
        QStringLiteral("SELECT Tdocumenti.Titolo, Protocolli.Protocollo, Protocolli.Anno, "
                       "Tdocumenti.coddocumento, Protocolli.Serie FROM (%1 %2 JOIN Protocolli ON "
                       "Protocolli.Coddocumento = %1.coddocumento) CROSS JOIN Tdocumenti ON "
                       "Tdocumenti.coddocumento = %1.coddocumento")
            .arg(NomeTemp, filtro == 1 ? QStringLiteral("CROSS") : QStringLiteral("LEFT"));
    // The left join gives NULL for a document without an entry, and an entry with number 0 counts
    // as unnumbered too. Filter 1 is the exact opposite, and filter 2 adds no condition.
    if (filtro == 0)
        sql +=
            QStringLiteral(" WHERE (Protocolli.Protocollo IS NULL OR Protocolli.Protocollo = 0)");
    else if (filtro == 1)
        sql += QStringLiteral(" WHERE Protocolli.Protocollo <> 0");
    // The row order of the selection table is the codes' ascending order, as ApriDatiAggiuntivi
    // wrote it. For Temp7 the query ends with "ORDER BY Temp7.rowid".
    return sql + QStringLiteral(" ORDER BY %1.rowid").arg(NomeTemp);
}

// Refills one list under the current filter. It serves ListView1 and Lista alike, and empties
// Lista2 every time, so that a document cannot stay there while also being listed again.
void FrmDatiAggiuntivi::RiempiLista(QTreeWidget *lista)
{
    lista->clear();
    Lista2->clear();
    {
        ui::WaitCursor attesa(*this);
        // Rows are collected here and added in one call after the try block, so the view is told
        // once, and those read before an error still reach the list, which then owns them.
        QList<QTreeWidgetItem *> nuove;
        try {
            const QString sql = CostruisciSelect();
            if (!sql.isEmpty()) {
                db::Recordset rs =
                    MainDb::DbAppoggio.OpenRecordset(sql, QVariantList{}, db::dbOpenSnapshot);
                // No repaint between the query and the rows: the emptied list would be drawn only
                // to be drawn again with its rows a moment later.
                // The fields are looked up once; each value of a row is read once.
                const db::Field titolo = rs.Fields(0), numero = rs.Fields(1), anno = rs.Fields(2),
                                codice = rs.Fields(3), serie = rs.Fields(4);
                for (; !rs.EOF_(); rs.MoveNext()) {
                    // An unmatched left join gives an invalid value here, which is how a document
                    // without an entry is recognised.
                    const QVariant n = numero.Value();
                    Numero testo;
                    testo.presente = n.isValid();
                    if (testo.presente) {
                        // A Long field comes as an int: read as it is, without a conversion.
                        testo.protocollo = n.typeId() == QMetaType::Int
                                               ? *static_cast<const int *>(n.constData())
                                               : n.toLongLong();
                        // Year and series are read only with an entry; without one they are not
                        // shown.
                        testo.anno = anno.Value().toInt();
                        testo.serie = serie.Value().toString();
                    }
                    // Worked out before the row is made, because testo is moved into it. Number 12
                    // gives Protocollato; number 0 and no entry both give SenzaProtocollo.
                    const int immagine =
                        testo.presente && testo.protocollo != 0 ? Protocollato : SenzaProtocollo;
                    nuove << new RigaRegistro(codice.Value().toInt(),
                                              titolo.Value().toString().trimmed(), std::move(testo),
                                              immagine);
                }
            }
        } catch (const std::exception &) {
            // The rows read so far stay.
        }
        lista->addTopLevelItems(nuove);
    }
    // Sorting is switched on by the first click on a header and then stays on, so a refilled list
    // is put back in the order of the column chosen last instead of in code order.
    if (lista == ListView1 && ListView1->isSortingEnabled())
        ListView1->sortItems(ListView1->sortColumn(), Qt::AscendingOrder);
    // Counts the rows of whichever list was filled last, Lista included. documentoCorrente_ is not
    // reset here, so a document already shown keeps Command1 available while there are rows.
    righeLista_ = lista->topLevelItemCount();
    abilitaCommand1();
}

void FrmDatiAggiuntivi::abilitaCommand1()
{
    // Nothing to confirm before a document has been shown.
    Command1->setEnabled(righeLista_ > 0 && documentoCorrente_ != 0);
}

void FrmDatiAggiuntivi::OptOpzioni_Click(int Index)
{
    // The window takes no input while the tabs, choices and list are being changed. RiempiLista
    // keeps standard exceptions to itself, so a failed query still reaches the line that enables
    // it again.
    setEnabled(false);
    if (Index == 2) {
        // With the register in use, listing every document closes the batch tab and leads back to
        // the first one; without it this is the only filter, so the tab has to stay open.
        SSTab1->setTabEnabled(1, !registroAttivo());
        SSTab1->setCurrentIndex(0);
    } else {
        SSTab1->setTabEnabled(1, true);
    }
    // Tab 1's choices follow the filter.
    if (Index == 1) {
        // Numbered documents can have their entry removed but not be given a number, so the
        // numbering choice and its frame are closed; filter 0 sets the opposite.
        ChkElimina->setEnabled(true);
        ChkEliminaAltri->setEnabled(true);
        ChkValorizza->setEnabled(false);
        ChkAltri->setEnabled(true);
        // Choices ticked under the other filter must not survive into this one. Each box that was
        // ticked runs its own handler here, so the frames are set after the loop and have the last
        // word.
        for (QCheckBox *c : {ChkElimina, ChkEliminaAltri, ChkValorizza, ChkAltri})
            c->setChecked(false);
        FrmProtocolli->setEnabled(false);
        FrmAltriDati->setEnabled(true);
    } else if (Index == 0) {
        ChkElimina->setEnabled(false);
        ChkEliminaAltri->setEnabled(false);
        ChkValorizza->setEnabled(true);
        ChkAltri->setEnabled(true);
        FrmProtocolli->setEnabled(true);
        FrmAltriDati->setEnabled(true);
    }
    // With the print tab open this fills Lista, which is filled again anyway when its tab is
    // opened.
    RiempiLista(SSTab1->currentIndex() == 0 ? ListView1 : Lista);
    setEnabled(true);
}

// Sorts by the clicked column, in ascending order whichever it is. Rows compare by their displayed
// text, so sorting on the protocol column makes each row build that text.
void FrmDatiAggiuntivi::ListView1_ColumnClick(int Colonna)
{
    // Left on as the sign RiempiLista looks for to sort again after a refill.
    ListView1->setSortingEnabled(true);
    ListView1->sortItems(Colonna, Qt::AscendingOrder);
}

// --- Field rules ---

void FrmDatiAggiuntivi::proponi(QLineEdit *casella)
{
    // Puts the next number for the current year, series and folder into the box, replacing what
    // was typed there. Callers set the new year or series first, since both are read from
    // ModDatiAgg.
    std::int32_t numero = 0;
    bool aggiorna = false;
    ModDatiAgg::ProssimoProtocollo(ModDatiAgg::AnnoProtocollo, numero, TipoCartella, Cartella,
                                   SottoCartella, ModDatiAgg::SerieProtocollo, aggiorna);
    casella->setText(QString::number(numero));
}

// Makes the year typed in a box the current one and proposes a number for it.
void FrmDatiAggiuntivi::cambiaAnno(QLineEdit *anno, QLineEdit *numero)
{
    // The displayed text keeps the mask's "_" in unfilled places.
    const std::int32_t valore = numeroIniziale(anno->displayText());
    // An unchanged year returns before proponi, so merely passing through the box does not
    // overwrite a number typed by hand. The upper limit is there because AnnoProtocollo has 16
    // bits.
    if (valore == ModDatiAgg::AnnoProtocollo || valore > 32767)
        return;
    // One year for the whole window: the other tabs and the print range start from this value as
    // well.
    ModDatiAgg::AnnoProtocollo = std::int16_t(valore);
    proponi(numero);
}

void FrmDatiAggiuntivi::cambiaSerie(QLineEdit *serie, QLineEdit *numero)
{
    // Compared after the change to capitals: with series "B" in use, typing "b" shows "B" and
    // keeps the number already in its box.
    const QString t = serie->text().toUpper();
    serie->setText(t);
    // An empty box differs from the blank series: leaving it sets the blank series.
    if (t == ModDatiAgg::SerieProtocollo)
        return;
    // Keeps one character at most. Like the year, the series is shared, so the print tab shows it
    // the next time it is opened.
    ModDatiAgg::SerieProtocollo = t.isEmpty() ? QStringLiteral(" ") : t.left(1);
    proponi(numero);
}

void FrmDatiAggiuntivi::MskAnno_LostFocus()
{
    cambiaAnno(MskAnno, MskNrProtocollo);
}

// Renews the number on the batch tab only; the first tab's box keeps its number although the year
// is common to both.
void FrmDatiAggiuntivi::MskAnno1_LostFocus()
{
    cambiaAnno(MskAnno1, MskProtocollo);
}

void FrmDatiAggiuntivi::TxtSerie_LostFocus()
{
    cambiaSerie(TxtSerie, MskNrProtocollo);
}

void FrmDatiAggiuntivi::TxtSerie2_LostFocus()
{
    cambiaSerie(TxtSerie2, MskProtocollo);
}

// Checks a date box when it is left. The untouched mask and the zero date both pass as "no date";
// any other text must be one dataDaGiornoMeseAnno can read, "00000000" being its answer for one it
// cannot.
void FrmDatiAggiuntivi::ControllaData(CasellaData *Casella)
{
    const QString t = Casella->Testo();
    if (t == QLatin1String("__-__-____") || t == QLatin1String("00-00-0000") ||
        dataDaGiornoMeseAnno(t) != QLatin1String("00000000"))
        return;
    ui::MsgBox(testo(226), ui::vbInformation, ui::ProductName);
    // The reset text is one the check accepts, so leaving the box again without typing does not
    // bring the message back.
    Casella->ImpostaTesto(QStringLiteral("00-00-0000"));
    // Once the focus has left, it comes back to the box with the reset text selected.
    QTimer::singleShot(0, Casella, [Casella] { Casella->RiprendiFuocoSelezionata(); });
}

// Holds the rules of the boxes and lists the filter was installed on. Returning true swallows an
// event; the focus rules act and let it go on, so the control still does its own part.
bool FrmDatiAggiuntivi::eventFilter(QObject *oggetto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress:
        // Only these boxes refuse keys that tastoNonNumerico reports; a refused key never reaches
        // the box.
        if ((oggetto == MskNrProtocollo || oggetto == Anno_TB[2] || oggetto == Anno_TB[3] ||
             oggetto == Protocollo_TB[0] || oggetto == Protocollo_TB[1]) &&
            tastoNonNumerico(static_cast<QKeyEvent *>(evento)))
            return true;
        break;
    case QEvent::KeyRelease:
        // On release and not on press: the list moves its current row while handling the press,
        // after this filter has seen it, so only now is the new row the current one.
        if (oggetto == ListView1) {
            const int tasto = static_cast<QKeyEvent *>(evento)->key();
            if (tasto == Qt::Key_Up || tasto == Qt::Key_Down)
                VediDocumento();
        }
        break;
    case QEvent::FocusIn:
        if (oggetto == MskDtEmesso || oggetto == MskDtRicevuto) {
            auto *d = static_cast<CasellaData *>(oggetto);
            // Deferred until the event has been handled, because the box sets its own cursor or
            // selection when it takes the focus. Ten characters cover a date such as 00-00-0000.
            // With d as context, the call is dropped if the box is gone.
            QTimer::singleShot(0, d, [d] { d->setSelection(0, 10); });
        }
        break;
    case QEvent::FocusOut:
        // The year and series boxes come first with their own handlers; the cast then catches
        // every date box, and what remains is text turned to capitals.
        if (oggetto == MskAnno)
            MskAnno_LostFocus();
        else if (oggetto == MskAnno1)
            MskAnno1_LostFocus();
        else if (oggetto == TxtSerie)
            TxtSerie_LostFocus();
        else if (oggetto == TxtSerie2)
            TxtSerie2_LostFocus();
        else if (auto *d = qobject_cast<CasellaData *>(oggetto))
            ControllaData(d);
        else if (oggetto == TxtMittente || oggetto == TxtDestinatario || oggetto == DocSerie_TB ||
                 oggetto == DocUbicazione_TB || oggetto == TxtEmesso || oggetto == TxtRicevuto ||
                 oggetto == DocUbicazione1_TB || oggetto == Serie_TB) {
            auto *c = static_cast<QLineEdit *>(oggetto);
            // Changing the text moves the cursor to the end, which does not matter in a box being
            // left.
            c->setText(c->text().toUpper());
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // Other filtered controls get mouse events too and must handle them as usual. A viewport's
        // parent is its list, which is how the right one is found; trascinamento then decides
        // whether the event goes further.
        if (oggetto == Lista->viewport() || oggetto == Lista2->viewport())
            return trascinamento(
                static_cast<QWidget *>(oggetto)->parentWidget() == Lista ? Lista : Lista2, evento);
        break;
    default:
        break;
    }
    return ui::Form::eventFilter(oggetto, evento);
}
