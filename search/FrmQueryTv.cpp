#include "search/FrmQueryTv.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/FinestreAperte.h"
#include "common/Generiche.h"
#include "common/Icone.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/Menu.h"
#include "common/Trascinamento.h"
#include "database/MainDb.h"
#include "imaging/LEAD.h"
#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "search/Attesa.h"
#include "search/ModQuery.h"
#include "search/Registro.h"
#include "search/Strade.h"

#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

// The level letters of the group levels 1, 2, 3 ... (no D, J or K).
const QString kLettere = QStringLiteral("ABCEFGHILMNOPQRSTU");

// Pictures of the main window's small list.
constexpr int kRadice = 9;
constexpr int kChiuso = 10;
constexpr int kAperto = 11;

// One node: its key, its text and its picture are plain members handed out on request, so a tree
// of many thousands of documents builds no per-node values.
class NodoAlbero : public QTreeWidgetItem
{
public:
    NodoAlbero(QString chiave, QString testo, int immagine)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), chiave_(std::move(chiave)),
          testo_(std::move(testo)), immagine_(immagine)
    {
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return testo_;
            case Qt::UserRole:
                return chiave_;
            case Qt::DecorationRole:
                return Icone::Piccola(immagine_);
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            testo_ = value.toString();
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    void setImmagine(int immagine)
    {
        if (immagine_ == immagine)
            return;
        immagine_ = immagine;
        emitDataChanged();
    }

private:
    QString chiave_;
    QString testo_;
    int immagine_;
};

// The fields whose values are numbers: the document code, the year, the page count and the hit
// count. Every other field holds text (names, titles, dates, the protocol), shown as stored even
// when it reads as a number: a subfolder "2023" or a title "007".
bool campoNumerico(int campo)
{
    return campo == 9 || campo == 10 || campo == 11 || campo == 13;
}

// A value as a node shows it. A numeric field's value is written again in decimal, with one
// leading blank when it is not negative ("0012" and 12 show as " 12"); a text without its
// surrounding blanks; no value as the empty text.
QString testoValore(const QVariant &v, bool numerico)
{
    if (v.isNull())
        return QString();
    const QString s = v.toString();
    if (!numerico)
        return s.trimmed();
    // Most values begin with a letter: no number.
    const qsizetype primo = [&s] {
        qsizetype i = 0;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        return i;
    }();
    if (primo == s.size() || !(s.at(primo).isDigit() || s.at(primo) == QLatin1Char('+') ||
                               s.at(primo) == QLatin1Char('-') || s.at(primo) == QLatin1Char('.')))
        return s.trimmed();
    static const QRegularExpression numero(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!numero.match(s).hasMatch())
        return s.trimmed();
    const double d = s.trimmed().toDouble();
    const QString cifre = QString::number(d, 'g', 15);
    return d < 0 ? cifre : QLatin1Char(' ') + cifre;
}

} // namespace

FrmQueryTv::FrmQueryTv() : ui::Form(ui::FormKind::MdiChild)
{
    // Its result table lives in the work database, which every opening of the archive makes
    // anew: it goes when the archive is closed.
    setRole(ui::FormRole::ArchiveRows);
    setObjectName(QStringLiteral("FrmQueryTv"));
    setCaption(QStringLiteral("Risultato della ricerca"));
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(ui::toPixels(90), ui::toPixels(60), ui::toPixels(90), 0);
    colonna->setSpacing(ui::toPixels(45));

    auto *testa = new QHBoxLayout;
    cmdHelp = new QToolButton(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    cmdHelp->setFixedSize(ui::toPixels(315), ui::toPixels(315));
    cmdHelp->setAutoRaise(true);
    testa->addWidget(cmdHelp);
    testa->addStretch();
    colonna->addLayout(testa);

    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setUniformRowHeights(true);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->viewport()->installEventFilter(this);
    Tree->setMinimumSize(ui::toPixels(1500), ui::toPixels(1200));
    colonna->addWidget(Tree, 1);

    PnlStatus = new QLabel(this);
    PnlStatus->setObjectName(QStringLiteral("PnlStatus"));
    PnlStatus->setFrameShape(QFrame::Panel);
    PnlStatus->setFrameShadow(QFrame::Sunken);
    // A long list of levels never widens the window: it wraps onto another line.
    PnlStatus->setMinimumWidth(1);
    PnlStatus->setWordWrap(true);
    PnlStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    colonna->addWidget(PnlStatus);
    resize(ui::toPixels(6135), ui::toPixels(5200));

    connect(cmdHelp, &QToolButton::clicked, this, &FrmQueryTv::cmdHelp_Click);
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] { Tree_DblClick(); });
    connect(Tree, &QTreeWidget::itemExpanded, this, &FrmQueryTv::Tree_Expand);
    connect(Tree, &QTreeWidget::itemCollapsed, this, &FrmQueryTv::Tree_Collapse);
    // Keys move the selection as clicks do.
    connect(Tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *attuale) { Tree_NodeClick(attuale); });
}

void FrmQueryTv::Form_Load()
{
    Annotazione = Generiche::CriterioFullText;
    Tree->setToolTip(testo(917));
    cmdHelp->setToolTip(testo(891));
    PerCdrom = Generiche::ModoRisultati == 3;
    setCaption(testo(PerCdrom ? 476 : 539));
    PnlStatus->setText(testo(452));
}

void FrmQueryTv::Form_Activate()
{
    // A result window whatever the result mode: the image and explorer commands go away.
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void FrmQueryTv::Form_Unload(int &)
{
    try {
        if (!numero.isEmpty())
            Generiche::RimuoviFinestra(numero);
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("forgetting the window's number"));
    }
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
    Generiche::CodDocumentoCorrente = 0;
}

QString FrmQueryTv::Chiave(const QTreeWidgetItem *nodo)
{
    return nodo ? nodo->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem *FrmQueryTv::Nodo(const QString &chiave) const
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (Chiave(*it) == chiave)
            return *it;
    return nullptr;
}

void FrmQueryTv::MisuraIniziale()
{
    const int minimo = ui::toPixels(3800);
    // The status panel on one line: its text with the indent a framed label gives it and a
    // little room after it, its frame, and the window's margins around it.
    const QMargins margini = layout()->contentsMargins();
    const QFontMetrics metrica = PnlStatus->fontMetrics();
    int larghezza = metrica.horizontalAdvance(PnlStatus->text()) +
                    metrica.horizontalAdvance(QLatin1Char('x')) + 2 * metrica.averageCharWidth() +
                    2 * PnlStatus->frameWidth() + 2 * PnlStatus->margin() + margini.left() +
                    margini.right();
    if (auto *sotto = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // The sub-window's borders around the form, then its title bar.
        larghezza += std::max(0, sotto->sizeHint().width() - sizeHint().width());
        larghezza = std::max(larghezza, titleBarWidth());
    }
    Move(Left(), Top(), ui::toTwips(std::max(larghezza, minimo)), 3800);
}

// --- The grouped query and the filling ---

void FrmQueryTv::AttivaForm2(QString &SqlString, QString &Joins, QString &orderstring,
                             const QString &Indice, int &Elem)
{
    bool numerico = false;
    const int k = Indice.trimmed().toInt(&numerico);
    if (!numerico || k < 1 || k > MainDb::NumeroCampi)
        return;
    ++Elem;
    campi_.append(k);
    // A level without a column of its own (the document code) reads the code, so every later
    // level keeps its column.
    const QString colonna = MainDb::CampiSelect[k].trimmed();
    SqlString += QLatin1Char(',') +
                 (colonna.isEmpty() ? QStringLiteral("Tdocumenti.coddocumento") : colonna);
    if (!MainDb::CampiJoin[k].trimmed().isEmpty() && !Joins.contains(MainDb::CampiJoin[k]))
        Joins += MainDb::CampiJoin[k];
    orderstring += MainDb::CampiOrdinamento[k] + QStringLiteral(", ");
    PnlStatus->setText(PnlStatus->text() + QLatin1Char(' ') + MainDb::CampiTitolo[k] +
                       QLatin1Char(';'));
}

void FrmQueryTv::AttivaForm()
{
    // The nodes are made apart from the window and handed to it in one go when the filling ends,
    // however it ends.
    auto *radice = new NodoAlbero(QStringLiteral("ROOT"), testo(247), kRadice);
    bool completo = false;
    std::unique_ptr<Ricerca::Avanzamento> avanzamento;
    auto consegna = qScopeGuard([&] {
        avanzamento.reset();
        const QSignalBlocker fermo(Tree);
        Tree->clear();
        Tree->addTopLevelItem(radice);
        radice->setExpanded(completo);
        // No node is selected until the user clicks one.
        Tree->setCurrentItem(nullptr);
    });
    auto chiudiAttesa = [] { ui::Forms::unload<Attesa>(); };

    try {
        QString sql = QStringLiteral("SELECT Tdocumenti.coddocumento");
        QString joins;
        QString ordine;
        int livelli = 0;
        campi_.clear();
        const QString gruppi = MainDb::CampiAlbero.trimmed() + QLatin1Char(',');
        for (int i = gruppi.indexOf(QLatin1Char(',')); i >= 0;
             i = gruppi.indexOf(QLatin1Char(','), i + 1))
            AttivaForm2(sql, joins, ordine, gruppi.mid(std::max(0, i - 2), std::min(i, 2)),
                        livelli);
        if (PnlStatus->text().endsWith(QLatin1Char(';')))
            PnlStatus->setText(PnlStatus->text().chopped(1));
        // The tree holds 15 levels at most, the documents' own included.
        if (livelli == 0 || livelli > 15)
            throw std::runtime_error("no levels for the tree");
        // One row per document: every join is on its table's key.
        sql += QStringLiteral(", Tdocumenti.path, Tdocumenti.provenienza") +
               ModQuery::DaRisultato(temp) + joins + QStringLiteral(" ORDER BY ") + ordine +
               QStringLiteral("Tdocumenti.coddocumento");
        query_ = sql;

        db::Recordset rs;
        {
            ui::WaitCursor clessidra;
            rs = MainDb::DbAppoggio.OpenRecordset(sql, db::dbOpenForwardOnly);
        }
        chiudiAttesa();
        if (rs.EOF_()) {
            ui::MsgBox(testo(420), ui::vbInformation, ui::ProductName);
            return;
        }

        avanzamento = Ricerca::strade().ApriAvanzamento(
            testo(452) + QStringLiteral("[ ") + QString::number(TotRec) + QStringLiteral(" ] "));
        const int colonnaPercorso = livelli + 1;
        // The group node open at each level (0: the root), and the value it was opened for;
        // none yet, so the first row opens its groups whatever its values.
        std::array<QTreeWidgetItem *, 16> genitori{};
        std::array<std::optional<QString>, 16> ricordati{};
        genitori[0] = radice;
        std::int32_t contatore = 1;
        std::int32_t righe = 0;
        int percento = -1;
        QElapsedTimer pausa;
        while (!rs.EOF_()) {
            // A group that opens at one level opens new groups at every level below it.
            bool nuovo = false;
            for (int l = 1; l < livelli; ++l) {
                const QString valore = testoValore(rs.value(l), campoNumerico(campi_.at(l - 1)));
                if (!nuovo && ricordati[l] && ricordati[l]->trimmed() == valore.trimmed())
                    continue;
                nuovo = true;
                ricordati[l] = valore;
                // A document without a value here (no subfolder, no type) has no group at this
                // level: its deeper groups hang under the level above.
                if (valore.trimmed().isEmpty()) {
                    genitori[l] = genitori[l - 1];
                    continue;
                }
                ++contatore;
                auto *gruppo = new NodoAlbero(kLettere.at(l - 1) + QString::number(contatore),
                                              valore, kChiuso);
                genitori[l - 1]->addChild(gruppo);
                genitori[l] = gruppo;
            }
            const QString provenienza = rs.value(colonnaPercorso + 1).toString().trimmed();
            genitori[livelli - 1]->addChild(new NodoAlbero(
                QLatin1Char('D') + QString::number(rs.value(0).toInt()),
                testoValore(rs.value(livelli), campoNumerico(campi_.at(livelli - 1))),
                LEAD::IndiceIcona(provenienza, rs.value(colonnaPercorso).toString())));

            rs.MoveNext();
            ++righe;
            // Pending events (repaints, the progress window's Cancel) run at the hundredth row,
            // then every hundred rows once a twentieth of a second has passed since they last
            // ran: often enough for the eye and the Cancel button, rarely enough not to slow a
            // tree of many thousands of documents.
            if (righe % 100 == 0 && (!pausa.isValid() || pausa.elapsed() >= 50)) {
                Attesa::LasciaScorrere(avanzamento->Finestra());
                pausa.start();
            }
            const int ora = TotRec > 0 ? int(float(righe) / float(TotRec) * 100.0f) : 100;
            if (ora != percento) {
                percento = ora;
                avanzamento->Valore(std::min(percento, 100));
            }
            if (avanzamento->Annullato())
                return;
        }
        completo = true;
    } catch (const std::exception &e) {
        // Whatever failed (the setting, the query, a row), the user is told that no tree of
        // documents could be made; the nodes made so far stay.
        chiudiAttesa();
        avanzamento.reset();
        Errori::Mostra(testo(420), Errori::Descrivi(e).numero, ui::vbInformation, ui::ProductName);
    }
}

// --- Events ---

void FrmQueryTv::cmdHelp_Click()
{
    Ricerca::strade().Informazioni(testo(893));
}

void FrmQueryTv::Tree_NodeClick(QTreeWidgetItem *nodo)
{
    const QString chiave = Chiave(nodo);
    Generiche::CodDocumentoCorrente =
        chiave.startsWith(QLatin1Char('D')) ? chiave.mid(1).toInt() : 0;
}

void FrmQueryTv::Tree_DblClick()
{
    QTreeWidgetItem *nodo = Tree->currentItem();
    if (!nodo)
        return;
    Generiche::NodoRisultatoCorrente = Chiave(nodo);
    if (!Generiche::NodoRisultatoCorrente.startsWith(QLatin1Char('D')))
        return;
    try {
        std::int32_t codice = Generiche::NodoRisultatoCorrente.mid(1).toInt();
        MainApi::AccediDocumento(codice, QStringLiteral("W"));
        db::DBEngine::Idle(db::dbFreeLocks);
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("opening the document"));
    }
}

void FrmQueryTv::Tree_Expand(QTreeWidgetItem *nodo)
{
    const QString chiave = Chiave(nodo);
    if (!chiave.startsWith(QLatin1Char('D')) && !chiave.startsWith(QLatin1Char('R')))
        static_cast<NodoAlbero *>(nodo)->setImmagine(kAperto);
}

void FrmQueryTv::Tree_Collapse(QTreeWidgetItem *nodo)
{
    const QString chiave = Chiave(nodo);
    if (!chiave.startsWith(QLatin1Char('D')) && !chiave.startsWith(QLatin1Char('R')))
        static_cast<NodoAlbero *>(nodo)->setImmagine(kChiuso);
}

void FrmQueryTv::Tree_MouseDown(Qt::MouseButton tasto, const QPoint &punto)
{
    SetFocus();
    pressione_ = punto;
    if (tasto == Qt::LeftButton) {
        if (QTreeWidgetItem *sotto = Tree->itemAt(punto))
            Tree->setCurrentItem(sotto);
    }
    // A right press acts on the node selected before; with none selected nothing happens.
    QTreeWidgetItem *selezionato = Tree->currentItem();
    if (!selezionato)
        return;
    try {
        Generiche::NodoRisultatoCorrente = Chiave(selezionato);
        FinestraPrincipale *principale = finestraPrincipale();
        if (tasto == Qt::RightButton && !PerCdrom) {
            if (!principale)
                return;
            const bool documento = Generiche::NodoRisultatoCorrente.startsWith(QLatin1Char('D'));
            for (const char *voce :
                 {"MnuVariaDocumentoD", "MnuVisualizzaD", "mnuVeuver", "MnuStampaD"})
                principale->MostraMenu(QLatin1String(voce), documento);
            for (const char *voce : {"mnuThumb", "mnusepdoc", "mnuSelectall", "mnusepdoc2",
                                     "mnuSelectinverse", "mnuCreacoll2"})
                principale->MostraMenu(QLatin1String(voce), false);
            principale->MostraMenu(QStringLiteral("mnuMasterizza2"), true);
            principale->PopupMenu(QStringLiteral("MnuPopUpTre"));
            return;
        }
        if (tasto == Qt::RightButton && principale)
            principale->PopupMenu(QStringLiteral("mnuPopupQuattro"));
        Generiche::UltimoTastoMouse = tasto == Qt::RightButton ? 2 : 1;
        Generiche::TastoDestroPremuto = true;
    } catch (const std::exception &e) {
        Errori::Registra(lcRicerca(), e, QStringLiteral("showing the pop-up menu"));
    }
}

QMimeData *FrmQueryTv::DatiTrascinamento() const
{
    const QString chiave = Chiave(Tree->currentItem());
    if (!chiave.startsWith(QLatin1Char('D')))
        return nullptr;
    auto *dati = new QMimeData;
    dati->setData(QLatin1String(Trascinamento::MimeDocumenti), chiave.mid(1).toLatin1());
    return dati;
}

void FrmQueryTv::Tree_MouseMove(Qt::MouseButtons tasti, const QPoint &punto)
{
    if (!(tasti & (Qt::LeftButton | Qt::RightButton)) || !Generiche::TastoDestroPremuto ||
        (punto - pressione_).manhattanLength() < QApplication::startDragDistance())
        return;
    QMimeData *dati = DatiTrascinamento();
    if (!dati)
        return;
    Generiche::TastoDestroPremuto = false;
    auto *trascina = new QDrag(Tree);
    trascina->setMimeData(dati);
    trascina->exec(Qt::LinkAction | Qt::CopyAction | Qt::MoveAction, Qt::LinkAction);
}

void FrmQueryTv::Tree_MouseUp()
{
    Generiche::TastoDestroPremuto = false;
}

bool FrmQueryTv::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Tree->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            Tree_MouseDown(mouse->button(), mouse->position().toPoint());
            // A right press leaves the selection as it was.
            return mouse->button() == Qt::RightButton;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            Tree_MouseMove(mouse->buttons(), mouse->position().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease:
            Tree_MouseUp();
            break;
        default:
            break;
        }
    }
    return ui::Form::eventFilter(watched, event);
}
