/*
 * Builds the document search dialog, checks what was typed and starts the search. The boxes hold
 * names; codes picked or looked up for them live in members such as CodAutore and CodCartella. A
 * search first puts the ranges in order, then resolves names to codes, then packs boxes and codes
 * into a CriteriRicerca, adds the full-text criterion and hands it to ModQuery::EseguiRicerca.
 * That order matters, because the packing step trusts the codes it finds. Box checks run from one
 * event filter, while picker results come in through Ritorno as text and, for the storage unit, a
 * code.
 */
#include "search/FrmRicDoc.h"

#include "catalogue/Generiche.h"
#include "common/Date.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "common/TastiDialogo.h"
#include "common/Utilita.h"
#include "common/VbNumbers.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Screen.h"
#include "search/ModQuery.h"
#include "search/Registro.h"
#include "search/frmCriterio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

// The parent owns the widget, so nothing here is deleted by hand. The object name carries the
// index of an array member, as built by elemento.
template <class T> T *crea(QWidget *genitore, const QString &nome)
{
    auto *w = new T(genitore);
    w->setObjectName(nome);
    return w;
}

// The name of one element of a control array: elemento("DocSerie_TB", 2) gives "DocSerie_TB(2)".
QString elemento(const char *nome, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(nome)).arg(i);
}

// A masked box: digits in the places of the mask, "_" where none was typed yet.
QLineEdit *maschera(QWidget *genitore, const QString &nome, const QString &mascheraQt)
{
    // In a Qt mask "0" permits a digit without requiring it, so a box may be left partly filled.
    // The part after the semicolon sets "_" as the prompt character.
    auto *m = crea<QLineEdit>(genitore, nome);
    m->setInputMask(mascheraQt + QStringLiteral(";_"));
    return m;
}

const QString kMascheraAnno = QStringLiteral("0000");
const QString kMascheraData = QStringLiteral("00-00-0000");

// The text of a box as it reads, a masked box with its prompt characters ("__-__-____").
QString letto(const QLineEdit *casella)
{
    // text() drops the prompts of a masked box: a date with just the day typed reads "12-__-____"
    // here but "12--" through text().
    return casella->displayText();
}

// The numeric value of a box's leading digits, 0 when there are none.
double numero(const QLineEdit *casella)
{
    // For a year box "19__" gives 19 and "____" gives 0, which the range rule takes as unset.
    return vb::Val(letto(casella));
}

// A date box as yyyymmdd, "00000000" when it holds no date; read in the workstation's date order.
QString leggiData(const QLineEdit *casella)
{
    return Generiche::DataAAAAMMGG(letto(casella));
}

void scambia(QLineEdit *a, QLineEdit *b)
{
    // Setting a text moves no focus, so a swap does not set off the leaving checks again.
    const QString t = a->text();
    a->setText(b->text());
    b->setText(t);
}

// Fills a two-choice or three-choice connector list and selects its first entry.
void riempi(QComboBox *lista, bool conNot)
{
    // The order of the entries is a contract: the searches use the index, not the caption. In the
    // full-text lists, indexes 0, 1 and 2 become "&", "|" and "^" in DecodificaTesto.
    lista->clear();
    lista->addItem(testo(386));
    lista->addItem(testo(251));
    if (conNot)
        lista->addItem(testo(781));
    lista->setCurrentIndex(0);
}

// The document number as the additional data store it: nine digits with leading zeros (nothing
// for an empty box), then the series, padded with blanks to ten characters.
QString numeroDocumento(const QLineEdit *numeroBox, const QLineEdit *serie)
{
    QString n;
    const QString t = numeroBox->text().trimmed();
    // Number 123 with series "A" gives "000000123A"; an empty number with "A" gives "A" and nine
    // blanks; both empty give ten blanks. The leading zeros make text order agree with numeric
    // order, so 9 sorts before 10.
    if (!t.isEmpty())
        n = QStringLiteral("%1").arg(qint64(vb::Val(t)), 9, 10, QLatin1Char('0'));
    n += serie->text();
    return n.leftJustified(10, QLatin1Char(' '), true);
}

} // namespace

// Creates the widgets and their connections; nearly all captions wait for Form_Load. The pages
// must be added in the order 0 to 3, since captions and visibility address them by tab index.
FrmRicDoc::FrmRicDoc() : ui::Form(ui::FormKind::Dialog)
{
    // Its criteria hold the archive's catalogue codes: it goes when the archive is closed, and
    // the next search loads it anew.
    setRole(ui::FormRole::ArchiveRows);
    setObjectName(QStringLiteral("FrmRicDoc"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    auto *principale = new QVBoxLayout(this);
    SSTab1 = crea<QTabWidget>(this, QStringLiteral("SSTab1"));
    principale->addWidget(SSTab1, 1);

    // Adding the page hands its ownership to the tab widget. The tab starts without a caption.
    auto pagina = [this] {
        auto *p = new QWidget;
        SSTab1->addTab(p, QString());
        return p;
    };
    QPalette blu;
    blu.setColor(QPalette::Text, Qt::blue);

    // Tab 0: the catalogue keys, each a label, a box and a picker button.
    {
        QWidget *p = pagina();
        auto *g = new QGridLayout(p);
        // The label, box and button arrive as references to the members, so the call fills them in
        // while it lays out the row.
        auto riga = [&](int r, QLabel *&lbl, const char *nomeLbl, QLineEdit *&box,
                        const char *nomeBox, int lunghezza, QPushButton *&cmd,
                        const char *nomeCmd) {
            lbl = crea<QLabel>(p, QLatin1String(nomeLbl));
            box = crea<QLineEdit>(p, QLatin1String(nomeBox));
            box->setMaxLength(lunghezza);
            box->setPalette(blu);
            cmd = crea<QPushButton>(p, QLatin1String(nomeCmd));
            cmd->setText(QStringLiteral(" ...."));
            cmd->setFixedWidth(ui::toPixels(450));
            // Without this, a picker button holding the focus could become the dialog's default
            // button in place of CmdOk, and Enter would open the picker.
            cmd->setAutoDefault(false);
            g->addWidget(lbl, r, 0);
            g->addWidget(box, r, 1);
            g->addWidget(cmd, r, 2);
        };
        riga(0, LblProprietario, "LblProprietario", TxtCartella, "TxtCartella", 40, CmdProprietario,
             "CmdProprietario");
        riga(1, Label3, "Label3", TxtSCartella, "TxtSCartella", 40, CmdSCartella, "CmdSCartella");
        riga(2, LblTipo, "LblTipo", TxtTipoDocumento, "TxtTipoDocumento", 150, CmdTipo, "CmdTipo");
        // An author's name holds up to 40 characters: the box takes what the picker gives.
        riga(3, LblAutore, "LblAutore", TxtAutore, "TxtAutore", 40, Cmdautore, "Cmdautore");
        riga(4, Label2, "Label2", TxtDispositivo, "TxtDispositivo", 40, CmdDispositivo,
             "CmdDispositivo");
        g->setRowStretch(5, 1);
        connect(CmdProprietario, &QPushButton::clicked, this, &FrmRicDoc::CmdProprietario_Click);
        connect(CmdSCartella, &QPushButton::clicked, this, &FrmRicDoc::CmdSCartella_Click);
        connect(CmdTipo, &QPushButton::clicked, this, &FrmRicDoc::CmdTipo_Click);
        connect(Cmdautore, &QPushButton::clicked, this, &FrmRicDoc::Cmdautore_Click);
        connect(CmdDispositivo, &QPushButton::clicked, this, &FrmRicDoc::CmdDispositivo_Click);
    }

    // Tab 1: protocol data and dates, six frames, "from" boxes left and "to" boxes right.
    {
        QWidget *p = pagina();
        auto *v = new QVBoxLayout(p);
        v->setSpacing(2);
        // Frames count from 1, as do the first labels in them. The returned layout belongs to the
        // frame, and the caller fills it from left to right.
        auto cornice = [&](int i) {
            Frame[i] = crea<QGroupBox>(p, QStringLiteral("Frame%1").arg(i));
            v->addWidget(Frame[i]);
            auto *h = new QHBoxLayout(Frame[i]);
            h->setContentsMargins(6, 2, 6, 2);
            return h;
        };
        // Labels 1 to 6 map to frames 1 to 6 and labels 7 to 12 to the same frames again: label 7
        // gives 1 + 6 % 6 = 1, label 11 gives 1 + 10 % 6 = 5. So "from" label i and "to" label i +
        // 6 share a frame.
        auto etichetta = [&](QHBoxLayout *h, int i) {
            Label1[i] = crea<QLabel>(Frame[1 + (i - 1) % 6], elemento("Label1", i));
            h->addWidget(Label1[i]);
        };
        auto cifre = [&](QWidget *genitore, const QString &nome, int lunghezza) {
            auto *t = crea<QLineEdit>(genitore, nome);
            t->setMaxLength(lunghezza);
            // What the key filter lets through, pastes included.
            t->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), t));
            // The filter does two jobs for such a box: it refuses typed characters that are not
            // digits, and it runs the range check when the focus leaves.
            t->installEventFilter(this);
            return t;
        };
        auto lettera = [&](QWidget *genitore, const QString &nome) {
            auto *t = crea<QLineEdit>(genitore, nome);
            t->setMaxLength(1);
            t->setFixedWidth(ui::toPixels(400));
            t->installEventFilter(this);
            return t;
        };
        auto dataBox = [&](QWidget *genitore, const QString &nome) {
            auto *t = maschera(genitore, nome, kMascheraData);
            t->installEventFilter(this);
            return t;
        };
        {
            auto *h = cornice(1);
            etichetta(h, 1);
            // The second label goes in just before the second pair, which gives the row its order:
            // label 1, year, number, label 7, year, number.
            for (int i = 0; i < 2; ++i) {
                if (i == 1)
                    etichetta(h, 7);
                Anno_MEB[i] = maschera(Frame[1], elemento("Anno_MEB", i), kMascheraAnno);
                Anno_MEB[i]->setFixedWidth(ui::toPixels(700));
                Anno_MEB[i]->installEventFilter(this);
                // At most nine digits: a protocol number always fits its 32-bit column.
                Protocollo_TB[i] = cifre(Frame[1], elemento("Protocollo_TB", i), 9);
                h->addWidget(Anno_MEB[i]);
                h->addWidget(Protocollo_TB[i]);
            }
            TxtSerie = lettera(Frame[1], QStringLiteral("TxtSerie"));
            h->addWidget(TxtSerie);
        }
        // Serves frames 2, 4 and 5. The second label is f + 6, so frame 4 gets labels 4 and 10.
        auto coppiaDate = [&](int f, const char *nome, std::array<QLineEdit *, 2> &box) {
            auto *h = cornice(f);
            etichetta(h, f);
            box[0] = dataBox(Frame[f], elemento(nome, 0));
            h->addWidget(box[0]);
            etichetta(h, f + 6);
            box[1] = dataBox(Frame[f], elemento(nome, 1));
            h->addWidget(box[1]);
        };
        coppiaDate(2, "DocData_MEB", DocData_MEB);
        {
            auto *h = cornice(3);
            etichetta(h, 3);
            for (int i = 0; i < 2; ++i) {
                if (i == 1)
                    etichetta(h, 9);
                DocNumero_TB[i] = cifre(Frame[3], elemento("DocNumero_TB", i), 9);
                // The series boxes sit in slots 2 and 3, not 0 and 1. The "from" box is slot 2 and
                // the "to" box slot 3, and the later code relies on these numbers.
                DocSerie_TB[i + 2] = lettera(Frame[3], elemento("DocSerie_TB", i + 2));
                h->addWidget(DocNumero_TB[i]);
                h->addWidget(DocSerie_TB[i + 2]);
            }
        }
        coppiaDate(4, "DataEmissione_MEB", DataEmissione_MEB);
        coppiaDate(5, "DataRicezione_MEB", DataRicezione_MEB);
        {
            auto *h = cornice(6);
            Mittente_TB = crea<QLineEdit>(Frame[6], QStringLiteral("Mittente_TB"));
            Destinatario_TB = crea<QLineEdit>(Frame[6], QStringLiteral("Destinatario_TB"));
            Mittente_TB->installEventFilter(this);
            Destinatario_TB->installEventFilter(this);
            h->addWidget(Mittente_TB);
            h->addWidget(Destinatario_TB);
        }
        v->addStretch();
    }

    // Tab 2: free words, each box joined to the words before it by the list beside it.
    {
        QWidget *p = pagina();
        auto *g = new QGridLayout(p);
        // Six boxes need five lists between them, so the last row has none and loops over the
        // lists stop at 5.
        for (int i = 0; i < 6; ++i) {
            TxtCommento[i] = crea<QLineEdit>(p, elemento("TxtCommento", i));
            TxtCommento[i]->setMaxLength(40);
            TxtCommento[i]->setPalette(blu);
            TxtCommento[i]->installEventFilter(this);
            g->addWidget(TxtCommento[i], i, 0);
            if (i < 5) {
                List[i] = crea<QComboBox>(p, elemento("List", i));
                g->addWidget(List[i], i, 1);
            }
        }
        LblCombinazione = crea<QLabel>(p, QStringLiteral("LblCombinazione"));
        CmbChiavi = crea<QComboBox>(p, QStringLiteral("CmbChiavi"));
        g->addWidget(LblCombinazione, 6, 0, Qt::AlignRight);
        g->addWidget(CmbChiavi, 6, 1);
        g->setRowStretch(7, 1);
        g->setColumnStretch(0, 1);
    }

    // Tab 3: full text.
    {
        QWidget *p = pagina();
        // Kept so that eventFilter can recognise the page when its enabled state changes.
        paginaFullText_ = p;
        // The page as a whole is what the full-text search enables; its tab follows it.
        p->setObjectName(QStringLiteral("PaginaFullText"));
        p->installEventFilter(this);
        auto *g = new QGridLayout(p);
        for (int i = 0; i < 6; ++i) {
            TxtfullText[i] = crea<QLineEdit>(p, elemento("TxtfullText", i));
            TxtfullText[i]->setPalette(blu);
            TxtfullText[i]->setMaxLength(40);
            g->addWidget(TxtfullText[i], i, 0);
            if (i < 5) {
                CmbFullText[i] = crea<QComboBox>(p, elemento("CmbFullText", i));
                g->addWidget(CmbFullText[i], i, 1);
            }
        }
        Label4 = crea<QLabel>(p, QStringLiteral("Label4"));
        CmbChiavi2 = crea<QComboBox>(p, QStringLiteral("CmbChiavi2"));
        g->addWidget(Label4, 6, 0, Qt::AlignRight);
        g->addWidget(CmbChiavi2, 6, 1);
        Label5 = crea<QLabel>(p, QStringLiteral("Label5"));
        Label5->setWordWrap(true);
        g->addWidget(Label5, 7, 0, 1, 2);
        auto *pulsanti = new QHBoxLayout;
        CmbAvanzata = crea<QPushButton>(p, QStringLiteral("CmbAvanzata"));
        cmdModifica = crea<QPushButton>(p, QStringLiteral("cmdModifica"));
        CmbAvanzata->setAutoDefault(false);
        cmdModifica->setAutoDefault(false);
        // There is nothing to edit until RiceviCriterio has delivered a criterion, which is what
        // enables this button.
        cmdModifica->setEnabled(false);
        connect(CmbAvanzata, &QPushButton::clicked, this, &FrmRicDoc::CmbAvanzata_Click);
        connect(cmdModifica, &QPushButton::clicked, this, &FrmRicDoc::cmdModifica_Click);
        // The index is captured by value, because the loop variable is gone by the time the signal
        // fires.
        for (int i = 0; i < 6; ++i)
            connect(TxtfullText[i], &QLineEdit::textChanged, this,
                    [this, i] { TxtfullText_Change(i); });
        pulsanti->addStretch();
        pulsanti->addWidget(CmbAvanzata);
        pulsanti->addWidget(cmdModifica);
        g->addLayout(pulsanti, 8, 0, 1, 2);
        g->setRowStretch(9, 1);
        g->setColumnStretch(0, 1);
    }

    ChkCollegati = crea<QCheckBox>(this, QStringLiteral("ChkCollegati"));
    ChkCollegati->setToolTip(MainApi::Testo(836));
    principale->addWidget(ChkCollegati);
    auto *pulsanti = new QHBoxLayout;
    CmdSubRicerca = crea<QPushButton>(this, QStringLiteral("CmdSubRicerca"));
    CmdOk = crea<QPushButton>(this, QStringLiteral("CmdOk"));
    CmdAzzera = crea<QPushButton>(this, QStringLiteral("CmdAzzera"));
    CmdAnnulla = crea<QPushButton>(this, QStringLiteral("CmdAnnulla"));
    CmdOk->setDefault(true);
    for (QPushButton *b : {CmdSubRicerca, CmdAzzera, CmdAnnulla})
        b->setAutoDefault(false);
    pulsanti->addWidget(CmdSubRicerca);
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOk);
    pulsanti->addWidget(CmdAzzera);
    pulsanti->addWidget(CmdAnnulla);
    principale->addLayout(pulsanti);
    // Hidden at first; aggiornaVisibili shows it when ModQuery::SubRicercaAttiva is set.
    CmdSubRicerca->setVisible(false);
    connect(CmdOk, &QPushButton::clicked, this, &FrmRicDoc::CmdOk_Click);
    connect(CmdSubRicerca, &QPushButton::clicked, this, &FrmRicDoc::CmdSubRicerca_Click);
    connect(CmdAzzera, &QPushButton::clicked, this, &FrmRicDoc::CmdAzzera_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmRicDoc::CmdAnnulla_Click);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
    setMinimumWidth(ui::toPixels(6105));
}

// Sets captions and fills the lists. Filling the lists also puts their selection back on the first
// entry, and the storage unit starts as none.
void FrmRicDoc::Form_Load()
{
    setCaption(testo(524));
    CmdAzzera->setText(testo(81));
    CmdSubRicerca->setText(testo(1074));
    CmdAnnulla->setText(testo(44));
    CmdOk->setText(testo(1073));
    Label3->setText(testo(571));
    Label2->setText(testo(245));
    LblCombinazione->setText(testo(370));
    Label4->setText(testo(370));
    LblAutore->setText(testo(186));
    LblTipo->setText(testo(592));
    LblProprietario->setText(testo(205));
    SSTab1->setTabText(0, testo(32));
    SSTab1->setTabText(1, testo(38));
    SSTab1->setTabText(2, testo(522));
    SSTab1->setTabText(3, QStringLiteral("Full &Text"));
    ChkCollegati->setText(testo(879));
    Label5->setText(testo(880));
    cmdModifica->setText(testo(70));
    CmbAvanzata->setText(testo(779));
    // The six frame titles are consecutive texts, 873 for frame 1 up to 878 for frame 6.
    for (int i = 1; i <= 6; ++i)
        Frame[i]->setTitle(testo(872 + i));
    // Stops at 5 because frame 6 holds two boxes and no labels: Label1 has no widget at 6 or 12,
    // and touching those would follow a pointer that was never filled.
    for (int i = 1; i <= 5; ++i) {
        Label1[i]->setText(testo(1055));
        Label1[i + 6]->setText(testo(1056));
    }
    for (QComboBox *l : List)
        riempi(l, false);
    for (QComboBox *l : CmbFullText)
        riempi(l, true);
    riempi(CmbChiavi, false);
    riempi(CmbChiavi2, false);
    CodUnita = 0;
}

void FrmRicDoc::Form_Activate()
{
    // "A" on activation is paired with "D" in Form_Unload.
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
    aggiornaVisibili();
}

// Brings the dialog in line with two pieces of shared state: the full-text page is hidden when the
// archive has no such index, and the button for searching within a result follows
// ModQuery::SubRicercaAttiva. Both can change between two showings, so they are read again at each
// activation and each showing.
void FrmRicDoc::aggiornaVisibili()
{
    SSTab1->setTabVisible(3, !MainDb::IndiceFullTextAssente);
    CmdSubRicerca->setVisible(ModQuery::SubRicercaAttiva);
}

void FrmRicDoc::showEvent(QShowEvent *e)
{
    // Shown before the window system activates it: the same state from the first paint.
    aggiornaVisibili();
    ui::Form::showEvent(e);
}

// Leaves Cancel as it came, so this form raises no objection to being unloaded.
void FrmRicDoc::Form_Unload(int &Cancel)
{
    Q_UNUSED(Cancel);
    Hide();
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

// Changes the button alone, not ModQuery::SubRicercaAttiva, so the next aggiornaVisibili puts it
// back to what that flag says.
void FrmRicDoc::MostraSubRicerca(bool Visibile)
{
    CmdSubRicerca->setVisible(Visibile);
}

void FrmRicDoc::MostraDiNuovo()
{
    // Shown again as the main window's command shows it: over the main window, modal.
    CmdSubRicerca->setVisible(ModQuery::SubRicercaAttiva);
    Show(ui::vbModal);
}

// --- Buttons ---

void FrmRicDoc::CmdOk_Click()
{
    // A search from this button starts afresh, so the flag is dropped before the search runs.
    // CmdSubRicerca_Click leaves the flag as it is and passes "S" instead of "I".
    ModQuery::SubRicercaAttiva = false;
    Hide();
    Ricerca(QStringLiteral("I"));
}

void FrmRicDoc::CmdSubRicerca_Click()
{
    Hide();
    Ricerca(QStringLiteral("S"));
}

void FrmRicDoc::CmdAnnulla_Click()
{
    // Hides without clearing, so the criteria are still in the boxes if the same form is shown
    // again.
    Hide();
}

// Empties the boxes but not the codes behind them. That is enough for a search, because
// CtrlRicerca works the codes out again and an empty box brings its code back to zero.
void FrmRicDoc::CmdAzzera_Click()
{
    for (QLineEdit *t : {TxtCartella, TxtSCartella, TxtAutore, TxtTipoDocumento, TxtDispositivo})
        t->clear();
    CmbChiavi->setCurrentIndex(0);
    CmbChiavi2->setCurrentIndex(0);
    for (QComboBox *l : List)
        l->setCurrentIndex(0);
    for (QComboBox *l : CmbFullText)
        l->setCurrentIndex(0);
    for (QLineEdit *t : TxtfullText)
        t->clear();
    for (QLineEdit *t : TxtCommento)
        t->clear();
    // Zeros rather than an empty text: "0000" reads as 0, so the range rule still sees the year as
    // unset. The dates below are filled in the same way.
    for (QLineEdit *t : Anno_MEB)
        t->setText(QStringLiteral("0000"));
    for (auto *coppia : {&DocData_MEB, &DataEmissione_MEB, &DataRicezione_MEB})
        for (QLineEdit *t : *coppia)
            t->setText(QStringLiteral("00-00-0000"));
    for (QLineEdit *t :
         {Protocollo_TB[0], Protocollo_TB[1], TxtSerie, DocNumero_TB[0], DocNumero_TB[1],
          DocSerie_TB[2], DocSerie_TB[3], Mittente_TB, Destinatario_TB})
        t->clear();
}

void FrmRicDoc::CmdProprietario_Click()
{
    Generiche::ScegliCartella(TxtCartella->text());
}

void FrmRicDoc::CmdSCartella_Click()
{
    // The folder name goes along with the subfolder's, since a subfolder is looked up within its
    // folder.
    Generiche::ScegliSottoCartella(TxtCartella->text(), TxtSCartella->text());
}

void FrmRicDoc::CmdTipo_Click()
{
    Generiche::ScegliTipoDocumento(TxtTipoDocumento->text());
}

void FrmRicDoc::Cmdautore_Click()
{
    Generiche::ScegliAutore(TxtAutore->text());
}

void FrmRicDoc::CmdDispositivo_Click()
{
    Generiche::ScegliDevice(TxtDispositivo->text());
}

// --- Search ---

void FrmRicDoc::mettiInOrdine()
{
    // Repeats the leaving checks just before a search. They normally run on the upper box of each
    // pair, so a lower box changed afterwards would leave the range reversed, and a search started
    // with Enter may find the focus still in the box being edited.
    Protocollo_TB_LostFocus(1);
    TxtSerie_LostFocus();
    Anno_MEB_LostFocus(1);
    DocData_MEB_LostFocus(1);
    DocNumero_TB_LostFocus(1);
    DocSerie_TB_LostFocus(3);
    DataRicezione_MEB_LostFocus(1);
    DataEmissione_MEB_LostFocus(1);
}

void FrmRicDoc::Ricerca(const QString &Modo)
{
    // The sequence is fixed: ranges are put in order first, CtrlRicerca then refreshes the codes,
    // and Criteri reads both. Calling Criteri without CtrlRicerca could send codes that belong to
    // names no longer in the boxes.
    mettiInOrdine();
    if (!CtrlRicerca())
        return;
    CriteriRicerca criteri = Criteri(Modo);
    // Kept out of Criteri, which is const, because building this text also writes quotes back into
    // the boxes.
    criteri.fullText = DecodificaTesto();
    ModQuery::EseguiRicerca(criteri);
}

// Packs the dialog into one value without changing it. For author, type and subfolder the field is
// text holding either a code or a name: a box with "abc" and code 0 sends "abc", a box resolved to
// code 12 sends "12", and an empty box sends "0".
CriteriRicerca FrmRicDoc::Criteri(const QString &Modo) const
{
    CriteriRicerca c;
    const QString autore = TxtAutore->text().trimmed();
    c.autore = (!autore.isEmpty() && CodAutore == 0) ? autore : QString::number(CodAutore);
    const QString tipo = TxtTipoDocumento->text().trimmed();
    c.tipoDocumento =
        (!tipo.isEmpty() && CodTipoDocumento == 0) ? tipo : QString::number(CodTipoDocumento);
    const QString cartella = TxtCartella->text().trimmed();
    // False just when a name was typed and no folder matched it. The flag tells the receiver
    // whether c.cartella is a code or the typed name, which the value alone would not show.
    c.cartellaCodice = !(!cartella.isEmpty() && CodCartella == QLatin1String("0"));
    c.cartella = c.cartellaCodice ? CodCartella : cartella;
    c.tipoCartella = TipoCartella;
    const QString sotto = TxtSCartella->text().trimmed();
    c.sottoCartella =
        (!sotto.isEmpty() && CodScartella == 0) ? sotto : QString::number(CodScartella);
    c.dataDa = leggiData(DocData_MEB[0]);
    c.dataA = leggiData(DocData_MEB[1]);
    c.modo = Modo;
    c.unita = CodUnita;
    // The cap is applied to the double before it is narrowed, so the result fits 16 bits, whose
    // limit is 32767.
    c.annoDa = std::int16_t(std::min(numero(Anno_MEB[0]), 9999.0));
    c.annoA = std::int16_t(std::min(numero(Anno_MEB[1]), 9999.0));
    // The boxes take nine digits, so the largest value is 999999999, below the 32-bit limit of
    // 2147483647.
    c.protocolloDa = std::int32_t(numero(Protocollo_TB[0]));
    c.protocolloA = std::int32_t(numero(Protocollo_TB[1]));
    c.serie = TxtSerie->text();
    c.numeroDa = numeroDocumento(DocNumero_TB[0], DocSerie_TB[2]);
    c.numeroA = numeroDocumento(DocNumero_TB[1], DocSerie_TB[3]);
    c.emissioneDa = leggiData(DataEmissione_MEB[0]);
    c.emissioneA = leggiData(DataEmissione_MEB[1]);
    c.ricezioneDa = leggiData(DataRicezione_MEB[0]);
    c.ricezioneA = leggiData(DataRicezione_MEB[1]);
    c.mittente = Mittente_TB->text();
    c.destinatario = Destinatario_TB->text();
    c.collegati = ChkCollegati->isChecked();
    for (int i = 0; i < 6; ++i)
        c.parole[i] = TxtCommento[i]->text();
    // A list with nothing selected reports -1; it counts as the first entry.
    for (int i = 0; i < 5; ++i)
        c.connettori[i] = std::max(0, List[i]->currentIndex());
    c.operatoreChiavi = std::max(0, CmbChiavi->currentIndex());
    c.operatoreFullText = std::max(0, CmbChiavi2->currentIndex());
    return c;
}

namespace
{

// Puts a text into a box whose length limit may be below it: the box takes it whole.
void metti(QLineEdit *casella, const QString &t)
{
    // QLineEdit cuts a text longer than its limit, so the limit has to grow before the text is
    // set. It is not lowered again here.
    if (t.size() > casella->maxLength())
        casella->setMaxLength(int(t.size()));
    casella->setText(t);
}

} // namespace

// Joins the filled boxes into one criterion, stores it in Generiche::CriterioFullText and returns
// it. Terms gain quotes where needed, and these are written back to the boxes; a second call finds
// them there and adds none, so calling it repeatedly gives the same text.
QString FrmRicDoc::DecodificaTesto()
{
    static const char *const operatori[] = {" & ", " | ", " ^ "};
    QString criterio;
    for (int d = 0; d < 6; ++d) {
        QString t = TxtfullText[d]->text();
        // A box of blanks holds no term.
        if (t.trimmed().isEmpty())
            continue;
        // The connector is the one in the row above the term, even if that row is empty. With casa
        // in box 0, nothing in box 1, mare in box 2 and list 1 on its second entry, the result is
        // "casa" | "mare", and list 0 is not consulted. A criterion already begun means d is at
        // least 1, so d - 1 is a valid index.
        if (!criterio.isEmpty())
            criterio +=
                QLatin1String(operatori[std::clamp(CmbFullText[d - 1]->currentIndex(), 0, 2)]);
        // A text containing an operator is taken as a finished expression and passed on untouched.
        // Otherwise each end is checked on its own, so a term with just its opening quote gains
        // the closing one.
        if (!t.contains(QLatin1Char('&')) && !t.contains(QLatin1Char('|')) &&
            !t.contains(QLatin1Char('^'))) {
            if (!t.trimmed().startsWith(QLatin1Char('[')) &&
                !t.trimmed().startsWith(QLatin1Char('"')))
                t.prepend(QLatin1Char('"'));
            if (!t.trimmed().endsWith(QLatin1Char(']')) && !t.trimmed().endsWith(QLatin1Char('"')))
                t.append(QLatin1Char('"'));
            // The added quotes can push a 40-character term to 42, past the box's limit, which is
            // why metti is used.
            metti(TxtfullText[d], t);
        }
        criterio += t;
    }
    Generiche::CriterioFullText = criterio;
    return criterio;
}

// Takes a finished criterion into the first box, the one that stays visible in advanced mode, and
// makes it editable through cmdModifica.
void FrmRicDoc::RiceviCriterio(const QString &Criterio)
{
    metti(TxtfullText[0], Criterio);
    cmdModifica->setEnabled(true);
}

// The mode has no variable of its own: the button's caption holds it. Text 779 means simple mode,
// so changing that caption elsewhere would change the mode too.
bool FrmRicDoc::ModoAvanzato() const
{
    return CmbAvanzata->text().toUpper() != testo(779).toUpper();
}

void FrmRicDoc::CmbAvanzata_Click()
{
    // Going back to simple mode undoes the layout changes made below. The first box keeps its
    // text; the others come back empty, having been cleared on the way in.
    if (ModoAvanzato()) {
        CmbAvanzata->setText(testo(779));
        cmdModifica->setEnabled(false);
        // Back to the size of the other boxes, which the layout gives them all.
        TxtfullText[0]->setMinimumSize(0, 0);
        TxtfullText[0]->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        TxtfullText[0]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int i = 1; i < 6; ++i)
            TxtfullText[i]->setVisible(true);
        for (QComboBox *l : CmbFullText)
            l->setVisible(true);
        return;
    }
    // The limit is raised and never lowered, since QLineEdit would cut a longer text already in
    // the box.
    TxtfullText[0]->setMaxLength(std::max(254, TxtfullText[0]->maxLength()));
    // Must come before boxes 1 to 5 are cleared, because the starting criterion is gathered from
    // all six. The call returns after the modal window has closed.
    apriProcedura(DecodificaTesto(), true);
    CmbAvanzata->setText(testo(780));
    TxtfullText[0]->setFixedSize(ui::toPixels(5565), ui::toPixels(2430));
    TxtfullText[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 1; i < 6; ++i) {
        TxtfullText[i]->clear();
        TxtfullText[i]->setVisible(false);
    }
    for (QComboBox *l : CmbFullText)
        l->setVisible(false);
}

void FrmRicDoc::cmdModifica_Click()
{
    apriProcedura(TxtfullText[0]->text(), false);
}

void FrmRicDoc::apriProcedura(const QString &Criterio, bool Clessidra)
{
    // The wait cursor is held by this variable until the function ends, so it also covers the time
    // the modal window is open. Editing an existing criterion passes false and does without it.
    std::optional<ui::WaitCursor> clessidra;
    if (Clessidra)
        clessidra.emplace(ui::vbArrowHourglass);
    frmCriterio *procedura = ui::Forms::instance<frmCriterio>();
    // The text has to be in place before Show, which does not return until the modal window is
    // done.
    procedura->txtCriterio->setPlainText(Criterio);
    procedura->Show(ui::vbModal);
    // It unloads itself; one left open by its caller goes as its close box would take it.
    ui::Forms::unload<frmCriterio>();
}

void FrmRicDoc::TxtfullText_Change(int Index)
{
    TxtfullText[Index]->setToolTip(TxtfullText[Index]->text());
}

// Brings the codes in line with the typed names and returns false if the search must not start. A
// name that is not found does not stop it, except for the storage unit: Criteri then sends the
// name itself.
bool FrmRicDoc::CtrlRicerca()
{
    // Storage unit: the box must still name the unit picked (by its description).
    const QString unita = TxtDispositivo->text().trimmed();
    // The unit is checked the other way round: its code comes from the picker, and the description
    // found for that code must match the box. Text typed over a picked unit is therefore refused.
    // A missing unit or a failed read counts as the description "0".
    if (!unita.isEmpty()) {
        QString nome = QStringLiteral("0");
        try {
            const std::optional<MainDb::DatiUnita> u = MainDb::Unita(CodUnita);
            nome = u ? u->descrizione : QStringLiteral("0");
        } catch (const std::exception &) {
            nome = QStringLiteral("0");
        }
        if (nome.trimmed() != unita) {
            ui::MsgBox(testo(429), ui::vbOKOnly, ui::ProductName);
            return false;
        }
    } else {
        CodUnita = 0;
    }

    try {
        // Folder, by its name as typed.
        if (!TxtCartella->text().trimmed().isEmpty()) {
            if (const std::optional<MainDb::DatiCartella> cartella =
                    MainDb::CartellaPerNome(TxtCartella->text())) {
                CodCartella = cartella->cdprop;
                TipoCartella = cartella->tipo;
            } else {
                CodCartella = QStringLiteral("0");
            }
        } else {
            CodCartella = QStringLiteral("0");
        }
        // Subfolder, by its name within the folder found.
        if (!TxtSCartella->text().trimmed().isEmpty() && !TxtCartella->text().trimmed().isEmpty()) {
            CodScartella =
                MainDb::CodiceSottoCartella(TxtSCartella->text(), TipoCartella, CodCartella);
        } else {
            CodScartella = 0;
        }
        CodAutore =
            TxtAutore->text().trimmed().isEmpty() ? 0 : MainDb::CodiceAutore(TxtAutore->text());
        CodTipoDocumento = TxtTipoDocumento->text().trimmed().isEmpty()
                               ? 0
                               : MainDb::CodiceTipoDocumento(TxtTipoDocumento->text());
    } catch (const std::exception &e) {
        // A database failure in any of these lookups ends the check here; codes set before it keep
        // their new values.
        Errori::Mostra(QString::fromUtf8(e.what()), Errori::Descrivi(e).numero, ui::vbOKOnly,
                       ui::ProductName);
        return false;
    }
    return true;
}

// Puts a picked value into the box named by Argomento, compared without regard to case; an unknown
// argument changes nothing. The text "DEFAULT" empties the box. Folder, author and type arrive as
// names alone, and their codes are found later by CtrlRicerca.
void FrmRicDoc::Ritorno(const QString &Testo, const QString &Argomento, const QVariant &Codice)
{
    const QString t = Testo.trimmed() == QLatin1String("DEFAULT") ? QString() : Testo;
    const QString arg = Argomento.toUpper();
    if (arg == QLatin1String("CARTELLA")) {
        TxtCartella->setText(t);
    } else if (arg == QLatin1String("AUTORE")) {
        TxtAutore->setText(t);
    } else if (arg == QLatin1String("DOCUMENTO")) {
        TxtTipoDocumento->setText(t);
    } else if (arg == QLatin1String("DEVICE")) {
        TxtDispositivo->setText(t);
        // The one code kept directly from the picker, since CtrlRicerca looks the unit up by code
        // and not by name. A call without a code leaves 0.
        CodUnita = Codice.isValid() ? Codice.toInt() : 0;
    } else if (arg == QLatin1String("SOTTOCARTELLA")) {
        QString tipo, cartella;
        std::int32_t scartella = 0;
        // Here the text is a composite key of folder type, folder code and subfolder code, not a
        // name. One that cannot be split leaves boxes and codes as they were.
        if (!Generiche::DividiChiave(t, tipo, cartella, scartella))
            return;
        TipoCartella = tipo;
        CodCartella = cartella;
        CodScartella = scartella;
        try {
            // Both names are read before either box is written, so the two boxes change together
            // or not at all.
            const std::optional<MainDb::DatiCartella> nome = MainDb::Cartella(cartella, tipo);
            if (!nome)
                return;
            const std::optional<MainDb::DatiSottoCartella> sotto = MainDb::SottoCartella(scartella);
            if (!sotto)
                return;
            TxtCartella->setText(nome->descrizione);
            TxtSCartella->setText(sotto->descrizione);
        } catch (const std::exception &e) {
            Errori::Registra(lcRicerca(), e, QStringLiteral("reading the folder's names"));
        }
    }
}

// --- Field checks ---

int FrmRicDoc::FiltroCifre(int KeyAscii)
{
    if (KeyAscii == 8 || (KeyAscii >= '0' && KeyAscii <= '9'))
        return KeyAscii;
    return 0;
}

namespace
{

// The range rule: an unset upper box takes the lower box's text; otherwise the two are put in
// order by `maggiore` (true when the lower value is greater).
template <class Unset, class Maggiore>
void intervallo(QLineEdit *da, QLineEdit *a, Unset nonImpostato, Maggiore maggiore)
{
    // From 50 to an empty box becomes 50 to 50, and from 50 to 20 becomes 20 to 50. An empty lower
    // box with 20 above stays as it is, since it counts as 0 and is not greater.
    if (nonImpostato(a)) {
        a->setText(letto(da));
        return;
    }
    if (maggiore(da, a))
        scambia(da, a);
}

// Blanks count as empty, so a box holding just spaces takes the lower box's text.
bool testoVuoto(const QLineEdit *t)
{
    return t->text().trimmed().isEmpty();
}

bool numeroMaggiore(const QLineEdit *da, const QLineEdit *a)
{
    return numero(da) > numero(a);
}

bool dataVuota(const QLineEdit *t)
{
    return leggiData(t) == QLatin1String("00000000");
}

// Text comparison is enough, as yyyymmdd sorts by date: "20240105" comes before "20240201". An
// unset lower date is "00000000" and sorts before the rest.
bool dataMaggiore(const QLineEdit *da, const QLineEdit *a)
{
    return leggiData(da) > leggiData(a);
}

void maiuscole(QLineEdit *t)
{
    t->setText(t->text().toUpper());
}

} // namespace

void FrmRicDoc::Protocollo_TB_LostFocus(int Index)
{
    // Acting on the upper box alone lets the user fill in the lower one first without the range
    // being completed or swapped too early. The other pairs follow the same rule.
    if (Index == 1)
        intervallo(Protocollo_TB[0], Protocollo_TB[1], testoVuoto, numeroMaggiore);
}

void FrmRicDoc::Anno_MEB_LostFocus(int Index)
{
    // A year box is unset when its value is 0, so "____" and the "0000" left by CmdAzzera_Click
    // are treated alike.
    if (Index == 1)
        intervallo(
            Anno_MEB[0], Anno_MEB[1], [](const QLineEdit *t) { return numero(t) == 0; },
            numeroMaggiore);
}

void FrmRicDoc::DocData_MEB_LostFocus(int Index)
{
    if (Index == 1)
        intervallo(DocData_MEB[0], DocData_MEB[1], dataVuota, dataMaggiore);
}

void FrmRicDoc::DocNumero_TB_LostFocus(int Index)
{
    if (Index == 1)
        intervallo(DocNumero_TB[0], DocNumero_TB[1], testoVuoto, numeroMaggiore);
}

// The capital letter is set for either box, the range check runs for slot 3, the upper one.
// Letters are compared by character code.
void FrmRicDoc::DocSerie_TB_LostFocus(int Index)
{
    maiuscole(DocSerie_TB[Index]);
    if (Index == 3)
        intervallo(DocSerie_TB[2], DocSerie_TB[3], testoVuoto,
                   [](const QLineEdit *da, const QLineEdit *a) { return da->text() > a->text(); });
}

void FrmRicDoc::DataEmissione_MEB_LostFocus(int Index)
{
    if (Index == 1)
        intervallo(DataEmissione_MEB[0], DataEmissione_MEB[1], dataVuota, dataMaggiore);
}

void FrmRicDoc::DataRicezione_MEB_LostFocus(int Index)
{
    if (Index == 1)
        intervallo(DataRicezione_MEB[0], DataRicezione_MEB[1], dataVuota, dataMaggiore);
}

void FrmRicDoc::TxtSerie_LostFocus()
{
    maiuscole(TxtSerie);
}

void FrmRicDoc::Mittente_TB_LostFocus()
{
    maiuscole(Mittente_TB);
}

void FrmRicDoc::Destinatario_TB_LostFocus()
{
    maiuscole(Destinatario_TB);
}

// Returns false after sending the focus back to a box whose quotes were not accepted. The text is
// left for the user to correct.
bool FrmRicDoc::TxtCommento_LostFocus(int Index)
{
    if (Generiche::ControllaVirgolette(TxtCommento[Index]->text()))
        return true;
    TxtCommento[Index]->setFocus(Qt::OtherFocusReason);
    return false;
}

// Finds which box was left by comparing pointers and runs its check; the first match ends the
// search. A watched object with no entry here, such as the full-text page, falls through without
// effect.
void FrmRicDoc::lasciata(QObject *casella)
{
    // For the series boxes this index has to be 2 or 3, because it goes straight into DocSerie_TB.
    // The pairs below use the loop counter instead.
    const int i = ui::controlIndex(casella);
    for (int k = 0; k < 2; ++k) {
        if (casella == Protocollo_TB[k])
            return Protocollo_TB_LostFocus(k);
        if (casella == Anno_MEB[k])
            return Anno_MEB_LostFocus(k);
        if (casella == DocData_MEB[k])
            return DocData_MEB_LostFocus(k);
        if (casella == DocNumero_TB[k])
            return DocNumero_TB_LostFocus(k);
        if (casella == DataEmissione_MEB[k])
            return DataEmissione_MEB_LostFocus(k);
        if (casella == DataRicezione_MEB[k])
            return DataRicezione_MEB_LostFocus(k);
    }
    if (casella == DocSerie_TB[2] || casella == DocSerie_TB[3])
        return DocSerie_TB_LostFocus(i);
    if (casella == TxtSerie)
        return TxtSerie_LostFocus();
    if (casella == Mittente_TB)
        return Mittente_TB_LostFocus();
    if (casella == Destinatario_TB)
        return Destinatario_TB_LostFocus();
    for (int k = 0; k < 6; ++k)
        if (casella == TxtCommento[k]) {
            TxtCommento_LostFocus(k);
            return;
        }
}

// One filter for all watched boxes and for the full-text page. It swallows refused characters and
// otherwise passes the event to the base class, so a focus change still reaches the box after its
// check has run.
bool FrmRicDoc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const bool cifre = watched == Protocollo_TB[0] || watched == Protocollo_TB[1] ||
                           watched == DocNumero_TB[0] || watched == DocNumero_TB[1];
        if (cifre) {
            auto *k = static_cast<QKeyEvent *>(event);
            // A key press without a single printable character, such as an arrow or a control code
            // below 32, is not tested. A letter is stopped here, while a pasted text is left to
            // the box's validator.
            const QString t = k->text();
            // A typed character (not a movement or editing key) passes only through the filter.
            if (t.size() == 1 && k->key() != Qt::Key_Backspace && t[0].unicode() >= 32 &&
                FiltroCifre(t[0].unicode()) == 0)
                return true;
        }
    } else if (event->type() == QEvent::EnabledChange && watched == paginaFullText_) {
        // Set on the tab bar rather than on the tab widget, whose own setTabEnabled would also
        // change the page and so act on the very state being followed.
        SSTab1->tabBar()->setTabEnabled(SSTab1->indexOf(paginaFullText_),
                                        paginaFullText_->isEnabled());
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a box within the dialog; the window losing the focus (a message box, another
        // program) is no leaving.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            lasciata(watched);
    }
    return ui::Form::eventFilter(watched, event);
}
