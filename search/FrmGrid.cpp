#include "search/FrmGrid.h"

#include "access/FrmGsDocum.h"
#include "access/MainApi.h"
#include "common/Date.h"
#include "common/Errori.h"
#include "common/FinestreAperte.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/Menu.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/db/RecordsetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "search/FrmTxtEsteso.h"
#include "search/ModQuery.h"
#include "search/Registro.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPicture>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include <array>
#include <exception>

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

template <class T> T *crea(QWidget *genitore, const QString &nome)
{
    auto *w = new T(genitore);
    w->setObjectName(nome);
    return w;
}

const QString kDataVuota = QStringLiteral("00-00-0000");

// A stored yyyymmdd date as dd-mm-yyyy; "00-00-0000" for a Null or empty one.
QString dataMostrata(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return kDataVuota;
    return Generiche::FormattaData(v.toString(), QStringLiteral("-"));
}

QString testoCampo(const db::Recordset &rs, const QString &campo)
{
    const QVariant v = rs.value(campo);
    return v.isNull() ? QString() : v.toString();
}

// The grid's headers measure each section's text once a process. Every result window lists its
// row numbers 1, 2, 3... and the same column titles, and measuring a text through the style (a
// bold text laid out) costs as much as reading several rows: the grid measures every row number
// of its first and last hundred rows each time its rows change. A section's size depends on its
// text, the header's font, style, orientation and state, and on whether it shows a sort
// indicator, and all of these are in the key; a section whose model gives it a size, font or
// icon of its own is measured as Qt measures it. The sizes are the style's own, so the grid looks
// as it did.
class TestataMisurata final : public QHeaderView
{
public:
    TestataMisurata(Qt::Orientation verso, QWidget *genitore) : QHeaderView(verso, genitore)
    {
        // As the table view's own headers.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logico) const override
    {
        ensurePolished(); // as Qt's own measuring does
        QAbstractItemModel *m = model();
        if (!m || m->headerData(logico, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(logico, orientation(), Qt::FontRole).isValid() ||
            m->headerData(logico, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logico);
        if (contesto_.isEmpty())
            contesto_ = font().key() + QLatin1Char('|') + QString::number(quintptr(style()), 16) +
                        QLatin1Char('|') + QString::number(int(orientation())) +
                        QString::number(int(isEnabled()));
        QString chiave = contesto_;
        chiave += isSortIndicatorShown() ? (sortIndicatorSection() == logico ? QLatin1String("|S|")
                                                                             : QLatin1String("|s|"))
                                         : QLatin1String("|-|");
        chiave += m->headerData(logico, orientation(), Qt::DisplayRole).toString();
        static QHash<QString, QSize> misure;
        const auto trovata = misure.constFind(chiave);
        if (trovata != misure.cend())
            return *trovata;
        const QSize misura = QHeaderView::sectionSizeFromContents(logico);
        // Row numbers of many different results: the table stays small.
        if (misure.size() >= 20000)
            misure.clear();
        misure.insert(chiave, misura);
        return misura;
    }

    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
            e->type() == QEvent::EnabledChange)
            contesto_.clear();
        QHeaderView::changeEvent(e);
    }

private:
    mutable QString contesto_; // the font, style, orientation and state part of the keys
};

// The window's labels keep their sizes the same way: a label's size is its text laid out three
// times (for its size hint and for its least size), and every result window shows the same
// captions. A plain text label without picture, wrapping or selectable text is measured once a
// process for its text, font, style, frame, margins, indent, alignment, direction, least and
// greatest size (a label's hint never goes below its least width) and whether it has a buddy (an
// "&" then marks a shortcut); any other label is measured as Qt measures it.
class EtichettaMisurata final : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        const Misure *m = misure();
        return m ? m->suggerita : QLabel::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        const Misure *m = misure();
        return m ? m->minima : QLabel::minimumSizeHint();
    }

protected:
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            carattere_.clear();
        QLabel::changeEvent(e);
    }

private:
    struct Misure {
        QSize minima, suggerita;
    };
    // What a plain text label's size depends on besides its font.
    struct Stato {
        QString testo;
        quintptr stile = 0;
        std::array<int, 15> numeri{};
        bool operator==(const Stato &) const = default;
    };
    const Misure *misure() const
    {
        ensurePolished(); // as Qt's own measuring does
        const Qt::TextInteractionFlags scelta =
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
        Stato stato;
        stato.testo = text();
        if (!pixmap().isNull() || !picture().isNull() || movie() || wordWrap() ||
            (textInteractionFlags() & scelta) || textFormat() == Qt::RichText ||
            textFormat() == Qt::MarkdownText ||
            (textFormat() == Qt::AutoText && Qt::mightBeRichText(stato.testo)))
            return nullptr;
        const QMargins bordi = contentsMargins();
        stato.stile = quintptr(style());
        stato.numeri = {frameWidth(),      bordi.left(),     bordi.top(),
                        bordi.right(),     bordi.bottom(),   margin(),
                        indent(),          int(alignment()), int(layoutDirection()),
                        int(textFormat()), buddy() ? 1 : 0,  minimumWidth(),
                        maximumWidth(),    minimumHeight(),  maximumHeight()};
        if (!carattere_.isEmpty() && stato == ultimo_)
            return &ultime_;
        if (carattere_.isEmpty())
            carattere_ = font().key();
        QString chiave = carattere_ + QLatin1Char('|') + QString::number(stato.stile, 16);
        for (const int n : stato.numeri)
            chiave += QLatin1Char('|') + QString::number(n);
        chiave += QLatin1Char('|') + stato.testo;
        static QHash<QString, Misure> tutte;
        auto trovata = tutte.constFind(chiave);
        if (trovata == tutte.cend()) {
            if (tutte.size() >= 2000)
                tutte.clear();
            trovata = tutte.insert(chiave, {QLabel::minimumSizeHint(), QLabel::sizeHint()});
        }
        ultimo_ = stato;
        ultime_ = *trovata;
        return &ultime_;
    }
    mutable QString carattere_; // the font's key; empty until measured and after a change
    mutable Stato ultimo_;      // the last state measured, and its sizes
    mutable Misure ultime_;
};

} // namespace

FrmGrid::FrmGrid() : ui::Form(ui::FormKind::MdiChild)
{
    // Its result table lives in the work database, which every opening of the archive makes
    // anew: it goes when the archive is closed.
    setRole(ui::FormRole::ArchiveRows);
    setObjectName(QStringLiteral("FrmGrid"));
    auto *principale = new QVBoxLayout(this);

    auto *testa = new QHBoxLayout;
    PnlOrdinamento = crea<EtichettaMisurata>(this, QStringLiteral("PnlOrdinamento"));
    PnlDesOrdinamento = crea<EtichettaMisurata>(this, QStringLiteral("PnlDesOrdinamento"));
    PnlDesOrdinamento->setFrameShape(QFrame::Panel);
    PnlDesOrdinamento->setFrameShadow(QFrame::Sunken);
    PanelSposta = crea<QWidget>(this, QStringLiteral("PanelSposta"));
    auto *sposta = new QHBoxLayout(PanelSposta);
    sposta->setContentsMargins(0, 0, 0, 0);
    PnlDsMaxRec = crea<EtichettaMisurata>(PanelSposta, QStringLiteral("PnlDsMaxRec"));
    PnlMax = crea<EtichettaMisurata>(PanelSposta, QStringLiteral("PnlMax"));
    PnlMax->setFrameShape(QFrame::Panel);
    PnlMax->setFrameShadow(QFrame::Sunken);
    PnlMax->setMinimumWidth(ui::toPixels(900));
    PnlMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sposta->addWidget(PnlDsMaxRec);
    sposta->addWidget(PnlMax);
    testa->addWidget(PnlOrdinamento);
    testa->addWidget(PnlDesOrdinamento, 1);
    testa->addSpacing(ui::toPixels(400));
    testa->addWidget(PanelSposta);
    principale->addLayout(testa);

    GridTrovati = crea<QTableView>(this, QStringLiteral("GridTrovati"));
    GridTrovati->setHorizontalHeader(new TestataMisurata(Qt::Horizontal, GridTrovati));
    GridTrovati->setVerticalHeader(new TestataMisurata(Qt::Vertical, GridTrovati));
    PnlDsMaxRec->setBuddy(GridTrovati);
    GridTrovati->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTrovati->setSelectionMode(QAbstractItemView::SingleSelection);
    GridTrovati->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTrovati->verticalHeader()->setDefaultSectionSize(GridTrovati->fontMetrics().height() + 6);
    GridTrovati->horizontalHeader()->setSectionsClickable(true);
    GridTrovati->installEventFilter(this);
    principale->addWidget(GridTrovati, 1);
    DbQuery = new db::RecordsetModel(this);
    DbQuery->setObjectName(QStringLiteral("DbQuery"));
    GridTrovati->setModel(DbQuery);
    connect(GridTrovati->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logico) {
                GridTrovati_HeadClick(GridTrovati->horizontalHeader()->visualIndex(logico));
            });
    connect(GridTrovati->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &attuale) {
                if (inRiposizionamento_ || !attuale.isValid())
                    return;
                DbQuery->setCurrentRow(attuale.row());
                DbQuery_Reposition();
            });

    TxtCommento = crea<QPlainTextEdit>(this, QStringLiteral("TxtCommento"));
    TxtCommento->setReadOnly(true);
    TxtCommento->setBackgroundRole(QPalette::Button);
    TxtCommento->setFixedHeight(ui::toPixels(700));
    TxtCommento->viewport()->installEventFilter(this);
    principale->addWidget(TxtCommento);

    // The detail panel: it only displays.
    Frame1 = crea<QGroupBox>(this, QStringLiteral("Frame1"));
    Frame1->setEnabled(false);
    auto *g = new QGridLayout(Frame1);
    g->setVerticalSpacing(2);
    auto box = [&](const char *nome, int lunghezza = 0) {
        auto *t = crea<QLineEdit>(Frame1, QLatin1String(nome));
        t->setReadOnly(true);
        if (lunghezza)
            t->setMaxLength(lunghezza);
        return t;
    };
    auto etichetta = [&]() {
        auto *l =
            crea<EtichettaMisurata>(Frame1, QStringLiteral("Label%1").arg(Etichette.size() + 1));
        Etichette << l;
        return l;
    };
    MskNrProtocollo = box("MskNrProtocollo");
    TxtSerie = box("TxtSerie", 1);
    MskAnno = box("MskAnno");
    DocNumero_TB = box("DocNumero_TB", 9);
    DocSerie_TB = box("DocSerie_TB", 1);
    DocData_MEB = box("DocData_MEB");
    DocUbicazione_TB = box("DocUbicazione_TB");
    MskDtEmesso = box("MskDtEmesso");
    TxtDestinatario = box("TxtDestinatario");
    MskDtRicevuto = box("MskDtRicevuto");
    TxtMittente = box("TxtMittente");
    TxtNote = box("TxtNote");
    MskNrProtocollo->setMinimumWidth(ui::toPixels(1000));
    DocNumero_TB->setMinimumWidth(ui::toPixels(1000));
    for (QLineEdit *corta : {TxtSerie, DocSerie_TB})
        corta->setFixedWidth(ui::toPixels(350));
    for (QLineEdit *data : {MskAnno, DocData_MEB, MskDtEmesso, MskDtRicevuto})
        data->setFixedWidth(ui::toPixels(1200));
    // Labels are made in the order of their texts (see Form_Load).
    QLabel *lProtocollo = etichetta(), *lNumero = etichetta(), *lData = etichetta(),
           *lUbicazione = etichetta(), *lEmesso = etichetta(), *lDestinatario = etichetta(),
           *lRicevuto = etichetta(), *lMittente = etichetta(), *lNote = etichetta();
    auto *protocollo = new QHBoxLayout;
    protocollo->addWidget(MskNrProtocollo, 1);
    protocollo->addWidget(TxtSerie);
    protocollo->addWidget(MskAnno);
    auto *numeroDoc = new QHBoxLayout;
    numeroDoc->addWidget(DocNumero_TB, 1);
    numeroDoc->addWidget(DocSerie_TB);
    g->addWidget(lProtocollo, 0, 0);
    g->addLayout(protocollo, 0, 1);
    g->addWidget(lData, 0, 2);
    g->addWidget(DocData_MEB, 0, 3, Qt::AlignLeft);
    g->addWidget(lNumero, 1, 0);
    g->addLayout(numeroDoc, 1, 1);
    g->addWidget(lUbicazione, 1, 2);
    g->addWidget(DocUbicazione_TB, 1, 3);
    g->addWidget(lEmesso, 2, 0);
    g->addWidget(MskDtEmesso, 2, 1, Qt::AlignLeft);
    g->addWidget(lDestinatario, 2, 2);
    g->addWidget(TxtDestinatario, 2, 3);
    g->addWidget(lRicevuto, 3, 0);
    g->addWidget(MskDtRicevuto, 3, 1, Qt::AlignLeft);
    g->addWidget(lMittente, 3, 2);
    g->addWidget(TxtMittente, 3, 3);
    g->addWidget(lNote, 4, 0);
    g->addWidget(TxtNote, 4, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    principale->addWidget(Frame1);

    PannelloBottoni = crea<QWidget>(this, QStringLiteral("PannelloBottoni"));
    // Two rows of three, so every caption fits the window's width in either language.
    auto *pulsanti = new QGridLayout(PannelloBottoni);
    pulsanti->setContentsMargins(0, 0, 0, 0);
    auto pulsante = [&](const char *nome, void (FrmGrid::*azione)()) {
        auto *b = crea<QPushButton>(PannelloBottoni, QLatin1String(nome));
        b->setAutoDefault(false);
        const int i = PannelloBottoni->findChildren<QPushButton *>().size() - 1;
        pulsanti->addWidget(b, i / 3, i % 3);
        connect(b, &QPushButton::clicked, this, azione);
        return b;
    };
    CmdVisualizza = pulsante("CmdVisualizza", &FrmGrid::CmdVisualizza_Click);
    cmdModifica = pulsante("cmdModifica", &FrmGrid::cmdModifica_Click);
    CmdStampa = pulsante("CmdStampa", &FrmGrid::CmdStampa_Click);
    CmdVaria = pulsante("CmdVaria", &FrmGrid::CmdVaria_Click);
    CmdCancella = pulsante("CmdCancella", &FrmGrid::CmdCancella_Click);
    CmdOk = pulsante("CmdOk", &FrmGrid::CmdOk_Click);
    CmdVisualizza->setDefault(true);
    principale->addWidget(PannelloBottoni);
    setMinimumWidth(ui::toPixels(7500));
    resize(ui::toPixels(7500), ui::toPixels(5950));
}

void FrmGrid::Form_Load()
{
    Annotazione = Generiche::CriterioFullText;
    setCaption(testo(539));
    CmdOk->setText(testo(44));
    CmdVisualizza->setText(testo(113));
    CmdCancella->setText(testo(30));
    CmdVaria->setText(testo(60));
    CmdStampa->setText(testo(102));
    cmdModifica->setText(testo(898));
    PnlOrdinamento->setText(testo(452));
    PnlDsMaxRec->setText(testo(41));
    const int etichette[] = {842, 843, 223, 844, 862, 846, 860, 848, 849};
    for (int i = 0; i < Etichette.size(); ++i)
        Etichette[i]->setText(testo(etichette[i]));
    query_.clear();
}

void FrmGrid::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
    ModQuery::NumTempCorrente = std::int16_t(numero.trimmed().toInt());
    GridTrovati->setFocus();
}

void FrmGrid::Form_Unload(int &Cancel)
{
    Q_UNUSED(Cancel);
    try {
        Generiche::RimuoviFinestra(numero);
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("forgetting the window's number"));
    }
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
    DbQuery->setRecordset(db::Recordset());
    Generiche::CodDocumentoCorrente = 0;
}

void FrmGrid::MisuraIniziale()
{
    // The panels' height with the grid left out, and the grid's for its header, the rows, the
    // horizontal scroll bar and its frame.
    const int griglia = GridTrovati->horizontalHeader()->sizeHint().height() +
                        RigheIniziali * GridTrovati->verticalHeader()->defaultSectionSize() +
                        GridTrovati->horizontalScrollBar()->sizeHint().height() +
                        2 * GridTrovati->frameWidth();
    // Only the grid stretches: everything else keeps its least height.
    const int interno =
        layout()->minimumSize().height() - GridTrovati->minimumSizeHint().height() + griglia;
    // Height counts the window's frame as well: the title bar and borders of its place in the
    // main window.
    int cornice = 0;
    if (auto *sotto = qobject_cast<QMdiSubWindow *>(parentWidget()))
        cornice = sotto->sizeHint().height() - sizeHint().height();
    Move(Left(), Top(), 7500, std::max(5950, ui::toTwips(interno + cornice)));
}

// --- The query ---

void FrmGrid::AttivaForm(std::int32_t Max)
{
    PnlMax->setText(QString::number(Max));
    campi_.clear();
    const QString elenco = MainDb::CampiGriglia.trimmed() + QLatin1Char(',');
    // No DISTINCT: the result table holds each code once and every join of a column meets at
    // most one row (each is on a unique key), so every row is a document of its own already;
    // DISTINCT would only have the database sort every row of a large result once more.
    QString sql = QStringLiteral("SELECT Tdocumenti.coddocumento");
    QString joins;
    for (int i = elenco.indexOf(QLatin1Char(',')); i >= 0;
         i = elenco.indexOf(QLatin1Char(','), i + 1))
        AttivaForm2(elenco.mid(std::max(0, i - 2), std::min(i, 2)), sql, joins);
    query_ = sql + ModQuery::DaRisultato(temp) + joins;
    AttivaQuery(query_, 0);
}

void FrmGrid::AttivaForm2(const QString &Indice, QString &SqlString, QString &Joins)
{
    bool numerico = false;
    const int n = Indice.trimmed().toInt(&numerico);
    if (!numerico || n < 1 || n > MainDb::NumeroCampi || campi_.contains(n))
        return;
    campi_ << n;
    if (!MainDb::CampiSelect[n].trimmed().isEmpty())
        SqlString += QLatin1Char(',') + MainDb::CampiSelect[n];
    // Each field's join once: two fields of one table bring one join each, never the same twice.
    if (!MainDb::CampiJoin[n].trimmed().isEmpty() && !Joins.contains(MainDb::CampiJoin[n]))
        Joins += MainDb::CampiJoin[n];
}

void FrmGrid::AttivaQuery(const QString &Query, int order)
{
    QString sql = Query;
    if (order != 99 && order >= 0 && order < campi_.size()) {
        const QString titolo = MainDb::CampiTitolo[campi_[order]];
        for (int n = 1; n <= MainDb::NumeroCampi; ++n) {
            if (MainDb::CampiTitolo[n] == titolo) {
                sql += QStringLiteral(" ORDER BY ") + MainDb::CampiOrdinamento[n] +
                       QStringLiteral(", Tdocumenti.coddocumento");
                PnlDesOrdinamento->setText(MainDb::CampiTitolo[n]);
                break;
            }
        }
    }
    inRiposizionamento_ = true;
    DbQuery->setRecordset(MainDb::DbAppoggio.OpenRecordset(sql, db::dbOpenSnapshot));
    mostraColonne();
    inRiposizionamento_ = false;
    selezionaRiga(0);
}

void FrmGrid::mostraColonne()
{
    QHeaderView *testa = GridTrovati->horizontalHeader();
    // Every hidden, moved or resized column would have the grid measure its headers' texts
    // again: the header keeps quiet while the columns are set, and the grid lays itself out once
    // afterwards.
    {
        const QSignalBlocker quieto(testa);
        impostaColonne(testa);
    }
    Q_EMIT testa->geometriesChanged();
    GridTrovati->viewport()->update();
}

void FrmGrid::impostaColonne(QHeaderView *testa)
{
    for (int c = 0; c < DbQuery->columnCount(); ++c)
        GridTrovati->setColumnHidden(c, true);
    for (int i = 0; i < campi_.size(); ++i) {
        const int n = campi_[i];
        const int c = DbQuery->fieldColumn(MainDb::CampiDataField[n]);
        if (c < 0)
            continue;
        DbQuery->setHeader(c, MainDb::CampiTitolo[n]);
        GridTrovati->setColumnHidden(c, false);
        testa->moveSection(testa->visualIndex(c), i);
        GridTrovati->setColumnWidth(c, ui::toPixels(MainDb::CampiLarghezza[n]));
    }
}

void FrmGrid::selezionaRiga(int riga)
{
    if (riga < 0 || riga >= DbQuery->rowCount()) {
        GridTrovati->clearSelection();
        TxtCommento->clear();
        if (DbQuery->rowCount() == 0) {
            Generiche::CodDocumentoCorrente = 0;
            RiempiDati();
        }
        return;
    }
    inRiposizionamento_ = true;
    GridTrovati->setCurrentIndex(DbQuery->index(riga, 0));
    inRiposizionamento_ = false;
    DbQuery->setCurrentRow(riga);
    DbQuery_Reposition();
}

void FrmGrid::GridTrovati_HeadClick(int ColIndex)
{
    if (!query_.isEmpty())
        AttivaQuery(query_, ColIndex);
}

// --- The current row ---

int FrmGrid::Righe() const
{
    return DbQuery->rowCount();
}

std::int32_t FrmGrid::CodiceCorrente() const
{
    const int riga = DbQuery->currentRow();
    if (riga < 0)
        return 0;
    return DbQuery->data(DbQuery->index(riga, 0)).toInt();
}

void FrmGrid::Reverse()
{
    const int riga = DbQuery->currentRow();
    if (riga < 0)
        return;
    GridTrovati->selectionModel()->select(
        DbQuery->index(riga, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FrmGrid::DbQuery_Reposition()
{
    RiempiDati();
    Reverse();
    const std::int32_t codice = CodiceCorrente();
    Generiche::CodDocumentoCorrente = codice;
    TxtCommento->clear();
    if (codice == 0)
        return;
    try {
        ui::WaitCursor attesa;
        QString commento;
        MainDb::LeggiCommento(codice, commento);
        TxtCommento->setPlainText(commento);
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("reading the comment"));
    }
}

void FrmGrid::RiempiDati()
{
    const std::int32_t codice = CodiceCorrente();
    // Document date.
    DocData_MEB->setText(kDataVuota);
    try {
        if (const std::optional<MainDb::DatiDocumento> documento = MainDb::Documento(codice))
            DocData_MEB->setText(dataMostrata(documento->dtdocumento));
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("reading the document's date"));
    }
    // Additional data.
    for (QLineEdit *t :
         {DocNumero_TB, DocSerie_TB, DocUbicazione_TB, TxtDestinatario, TxtMittente, TxtNote})
        t->clear();
    MskDtEmesso->setText(kDataVuota);
    MskDtRicevuto->setText(kDataVuota);
    try {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT * FROM Dati_Aggiuntivi WHERE coddocumento = ?"),
            QVariantList{codice}, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            const QString numeroDoc = testoCampo(rs, QStringLiteral("Numero_Documento"));
            DocNumero_TB->setText(numeroDoc.left(9).trimmed());
            DocSerie_TB->setText(numeroDoc.mid(9, 1));
            DocUbicazione_TB->setText(testoCampo(rs, QStringLiteral("Ubicazione_Documento")));
            MskDtEmesso->setText(dataMostrata(rs.value(QStringLiteral("Data_Emissione"))));
            MskDtRicevuto->setText(dataMostrata(rs.value(QStringLiteral("Data_ricezione"))));
            TxtDestinatario->setText(testoCampo(rs, QStringLiteral("Destinatario")));
            TxtMittente->setText(testoCampo(rs, QStringLiteral("Mittente")));
            TxtNote->setText(testoCampo(rs, QStringLiteral("Nota")));
        }
        rs.Close();
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("reading the additional data"));
    }
    // Protocol entry.
    MskNrProtocollo->clear();
    TxtSerie->clear();
    MskAnno->setText(QStringLiteral("0"));
    try {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT Protocollo, Anno, Serie FROM Protocolli WHERE coddocumento = ?"),
            QVariantList{codice}, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            MskNrProtocollo->setText(testoCampo(rs, QStringLiteral("Protocollo")).trimmed());
            MskAnno->setText(testoCampo(rs, QStringLiteral("Anno")).trimmed());
            TxtSerie->setText(testoCampo(rs, QStringLiteral("Serie")));
        }
        rs.Close();
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("reading the protocol entry"));
    }
}

// --- Commands ---

void FrmGrid::CmdVisualizza_Click()
{
    std::int32_t codice = CodiceCorrente();
    if (codice == 0)
        return;
    try {
        MainApi::AccediDocumento(codice, QStringLiteral("W"));
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("opening the document"));
    }
    db::DBEngine::Idle(db::dbFreeLocks);
}

void FrmGrid::cmdModifica_Click()
{
    std::int32_t codice = CodiceCorrente();
    if (codice == 0)
        return;
    try {
        MainApi::AccediDocumento(codice, QStringLiteral("V"));
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("editing the document"));
    }
    db::DBEngine::Idle(db::dbFreeLocks);
}

void FrmGrid::CmdStampa_Click()
{
    std::int32_t codice = CodiceCorrente();
    if (codice == 0)
        return;
    try {
        MainApi::AccediDocumento(codice, QStringLiteral("S"));
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("printing the document"));
    }
    db::DBEngine::Idle(db::dbFreeLocks);
}

void FrmGrid::CmdVaria_Click()
{
    const std::int32_t codice = CodiceCorrente();
    if (codice == 0)
        return;
    FrmGsDocum *dialogo = ui::Forms::instance<FrmGsDocum>();
    dialogo->PrendiDocum(codice);
    dialogo->Show(ui::vbModal);
}

void FrmGrid::CmdCancella_Click()
{
    const std::int32_t codice = CodiceCorrente();
    if (codice == 0)
        return;
    const int risposta =
        ui::MsgBox(testo(557), ui::vbYesNoCancel + ui::vbQuestion, ui::ProductName);
    if (risposta == ui::vbCancel)
        return;
    bool cancellaFile = risposta == ui::vbYes;
    bool fatto = false;
    try {
        fatto = MainDb::EliminaDocumento(codice, cancellaFile, true);
    } catch (const std::exception &e) {
        Errori::Mostra(testo(269) + QString::fromUtf8(e.what()), Errori::Descrivi(e).numero,
                       ui::vbOKOnly, ui::ProductName);
    }
    if (fatto) {
        // The row after the deleted one keeps its place; past the last row the first is current.
        int dopo = DbQuery->currentRow() + 1;
        if (dopo >= DbQuery->rowCount())
            dopo = -1;
        inRiposizionamento_ = true;
        DbQuery->requery();
        mostraColonne();
        inRiposizionamento_ = false;
        // The deleted row is gone, so the row after it now stands at its place.
        const int riga = (dopo > 0 && dopo - 1 < DbQuery->rowCount()) ? dopo - 1 : 0;
        selezionaRiga(riga);
        PnlMax->setText(QString::number(PnlMax->text().toInt() - 1));
    }
    Generiche::CodDocumentoCorrente = 0;
    db::DBEngine::Idle(db::dbFreeLocks);
}

void FrmGrid::CmdOk_Click()
{
    Unload();
}

void FrmGrid::TxtCommento_DblClick()
{
    if (TxtCommento->toPlainText().isEmpty())
        return;
    FrmTxtEsteso *esteso = ui::Forms::instance<FrmTxtEsteso>();
    esteso->TxtCommento->setPlainText(TxtCommento->toPlainText().left(10000));
    esteso->TxtCommento->setReadOnly(true);
    esteso->Show(ui::vbModal);
}

void FrmGrid::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        CmdOk_Click();
        return;
    }
    ui::Form::keyPressEvent(e);
}

bool FrmGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GridTrovati && event->type() == QEvent::KeyRelease) {
        const int tasto = static_cast<QKeyEvent *>(event)->key();
        if (tasto == Qt::Key_Up || tasto == Qt::Key_Down)
            Reverse();
    } else if (watched == GridTrovati && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        CmdOk_Click();
        return true;
    } else if (TxtCommento && watched == TxtCommento->viewport() &&
               event->type() == QEvent::MouseButtonDblClick) {
        TxtCommento_DblClick();
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}
