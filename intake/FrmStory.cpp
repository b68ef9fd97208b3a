/*
 * Fills a tree of documents under one fixed root and keeps a hash from key to item beside it, so a
 * later document finds the group nodes it shares with earlier ones. Form_Load must run before
 * InsInTree, because it creates the root and sets the current node that the insertion relies on.
 * The key stored in each item is what double click and drag read back: only a key starting with D
 * leads to a document. An event filter on the tree's viewport turns a press and a long enough move
 * into a drag.
 */
#include "intake/FrmStory.h"

#include "access/MainApi.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Trascinamento.h"
#include "platform/db/Dao.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

namespace
{

enum Immagine { GruppoChiuso = 1, GruppoAperto = 2, Documento = 4 };

QIcon icona(int immagine)
{
    QStyle *s = QApplication::style();
    switch (immagine) {
    case GruppoAperto:
        return s->standardIcon(QStyle::SP_DirOpenIcon);
    case Documento:
        return s->standardIcon(QStyle::SP_FileIcon);
    // Any other value, GruppoChiuso included, gets the closed folder.
    default:
        return s->standardIcon(QStyle::SP_DirClosedIcon);
    }
}

} // namespace

FrmStory::FrmStory() : ui::Form(ui::FormKind::Window)
{
    // The documents archived in this run, by their codes: it goes when the archive is closed.
    setRole(ui::FormRole::ArchiveRows);
    // A tool window above the others, without a close or maximise box, that is shown without
    // taking the focus from the window the user works in.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Tv = new QTreeWidget(this);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderHidden(true);
    Tv->setColumnCount(1);
    Tv->setFocusPolicy(Qt::ClickFocus);
    // Mouse events are delivered to the viewport, not to the tree widget itself, so the filter has
    // to sit there.
    Tv->viewport()->installEventFilter(this);
    connect(Tv, &QTreeWidget::itemDoubleClicked, this, [this] { Tv_DblClick(); });
    connect(Tv, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem *n) { n->setIcon(0, icona(GruppoAperto)); });
    connect(Tv, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem *n) { n->setIcon(0, icona(GruppoChiuso)); });
    resize(ui::toPixels(3600), ui::toPixels(4200));
}

void FrmStory::Form_Load()
{
    setCaption(MainApi::Testo(247));
    // Clearing the tree deletes its items, so the hash must be emptied with it or it would keep
    // dangling pointers.
    Tv->clear();
    nodi_.clear();
    auto *radice = new QTreeWidgetItem(Tv, {MainApi::Testo(247)});
    radice->setData(0, Qt::UserRole, QStringLiteral("R"));
    radice->setIcon(0, icona(GruppoChiuso));
    nodi_.insert(QStringLiteral("R"), radice);
    radice->setExpanded(true);
    NodoCorrente = radice;
}

void FrmStory::Form_Resize()
{
    // The lower bound of 0 keeps the size from going negative when the window is smaller than the
    // margins.
    Tv->setGeometry(0, 0, std::max(0, width() - ui::toPixels(100)),
                    std::max(0, height() - ui::toPixels(350)));
}

void FrmStory::MostraInAlto()
{
    Move(6000, 0);
    Show();
    raise();
}

QTreeWidgetItem *FrmStory::Nodo(const QString &chiave) const
{
    return nodi_.value(chiave);
}

QString FrmStory::Chiave(const QTreeWidgetItem *nodo)
{
    return nodo ? nodo->data(0, Qt::UserRole).toString() : QString();
}

bool FrmStory::aggiungi(const QString &padre, const QString &chiave, const QString &testo,
                        bool gruppo)
{
    QTreeWidgetItem *genitore = nodi_.value(padre);
    // The parent must already be in the hash, so levels are added from the top down. On a refusal
    // NodoCorrente keeps its earlier value.
    if (!genitore || nodi_.contains(chiave))
        return false;
    auto *n = new QTreeWidgetItem(genitore, {testo});
    n->setData(0, Qt::UserRole, chiave);
    n->setIcon(0, icona(gruppo ? GruppoChiuso : Documento));
    // The parent item owns the new one; the hash only borrows the pointer.
    nodi_.insert(chiave, n);
    NodoCorrente = n;
    return true;
}

void FrmStory::InsInTree(const QString &DCar, const QString &CCar, const QString &DScar,
                         std::int32_t CSCar, const QString &DTDoc, std::int32_t CTdoc,
                         const QString &DTit, std::int32_t CTit)
{
    // Folder 12, subfolder 3, type 7 and document 45 give C12;, S3;C12;, T7;C12;S3; and D45;. The
    // document key names no folder, so a document already listed stays where it is even if it
    // arrives under another folder.
    const QString cartella = QLatin1Char('C') + CCar.trimmed() + QLatin1Char(';');
    const QString sotto = QLatin1Char('S') + QString::number(CSCar) + QLatin1Char(';');
    const QString chiaveSotto = sotto + cartella;
    const QString tipo =
        QLatin1Char('T') + QString::number(CTdoc) + QLatin1Char(';') + cartella + sotto;
    const QString documento = QLatin1Char('D') + QString::number(CTit) + QLatin1Char(';');

    // A key that exists already keeps its node: the next level goes under it.
    aggiungi(QStringLiteral("R"), cartella, DCar, true);
    NodoCorrente->setExpanded(true);
    aggiungi(cartella, chiaveSotto, DScar, true);
    NodoCorrente->setExpanded(true);
    aggiungi(chiaveSotto, tipo, DTDoc, true);
    NodoCorrente->setExpanded(true);
    aggiungi(tipo, documento, DTit, false);
    // Looked up by key because NodoCorrente does not move to a document that was already listed.
    if (QTreeWidgetItem *n = Nodo(documento)) {
        n->parent()->setExpanded(true);
        Tv->scrollToItem(n);
    }
    Tv->viewport()->update();
}

void FrmStory::Tv_DblClick()
{
    QTreeWidgetItem *n = Tv->currentItem();
    if (!n)
        return;
    NodoCorrente = n;
    const QString chiave = Chiave(n);
    if (!chiave.startsWith(QLatin1Char('D')))
        return;
    // D45; is cut to 45; and then to 45. Text that is no number converts to 0, which the next
    // check rejects.
    std::int32_t codice = chiave.mid(1).section(QLatin1Char(';'), 0, 0).toInt();
    if (codice <= 0)
        return;
    MainApi::AccediDocumento(codice, QStringLiteral("V"));
    db::DBEngine::Idle(db::dbFreeLocks);
}

QMimeData *FrmStory::DatiTrascinamento() const
{
    // Without a current item the key is empty and fails the test below as well.
    const QString chiave = Chiave(Tv->currentItem());
    if (!chiave.startsWith(QLatin1Char('D')))
        return nullptr;
    auto *dati = new QMimeData;
    dati->setData(QLatin1String(Trascinamento::MimeDocumenti),
                  chiave.mid(1).section(QLatin1Char(';'), 0, 0).toLatin1());
    return dati;
}

void FrmStory::IniziaTrascinamento()
{
    // Disarmed before exec, which handles events until the drop, so further mouse moves cannot
    // start a second drag.
    TrascinamentoArmato = false;
    QMimeData *dati = DatiTrascinamento();
    if (!dati)
        return;
    Generiche::UltimoTastoMouse = 1;
    auto *trascina = new QDrag(Tv);
    // The drag object takes ownership of the data here.
    trascina->setMimeData(dati);
    trascina->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
}

bool FrmStory::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == Tv->viewport()) {
        switch (evento->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(evento);
            TrascinamentoArmato = m->button() == Qt::LeftButton;
            pressione_ = m->position().toPoint();
            break;
        }
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(evento);
            // With a start distance of 10, a press at (20,20) and a move to (24,27) give 4 + 7 =
            // 11, so the drag starts.
            if (TrascinamentoArmato && (m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - pressione_).manhattanLength() >=
                    QApplication::startDragDistance())
                IniziaTrascinamento();
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::DragEnter:
            TrascinamentoArmato = false;
            break;
        default:
            break;
        }
    }
    // The cases above consume nothing: the tree must still handle the press, which sets the
    // current item that DatiTrascinamento reads.
    return ui::Form::eventFilter(oggetto, evento);
}
