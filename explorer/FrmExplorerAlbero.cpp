// The explorer's folder tree: building it under the filter, the node keys read back, a click on a
// node, and the editing of folders and subfolders in it. Folders and subfolders are always found
// by the codes of the node keys; a node's text is only what the user sees.
#include "explorer/FrmExplorer.h"

#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "explorer/ModelloJet.h"
#include "explorer/Postit.h"
#include "explorer/Registro.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include <exception>
#include <optional>

namespace
{

const QString kTitolo = QStringLiteral("Velmora");

// A name as a node shows it: cut or padded with blanks to 30 characters.
QString testoNodo(const QString &descrizione)
{
    return descrizione.left(30).leftJustified(30, u' ');
}

// The parent takes ownership of the node, so clearing the tree deletes it. The key goes into
// Qt::UserRole, where ChiaveNodo reads it back, and `icona` is a number for Postit::Icona.
QTreeWidgetItem *nuovoNodo(QTreeWidgetItem *padre, const QString &chiave, const QString &testo,
                           int icona)
{
    auto *nodo = new QTreeWidgetItem(padre);
    nodo->setText(0, testo);
    nodo->setData(0, Qt::UserRole, chiave);
    nodo->setIcon(0, Postit::Icona(icona));
    return nodo;
}

} // namespace

// Splits a key by position. "CA12" gives Nodo 'C', Tipo "A" and Cartella "12"; "S45" gives Nodo
// 'S' and SottoCartella 45. A subfolder key says nothing of its folder, so Tipo and Cartella stay
// empty for it here and Nodo() fills them in. An empty or unknown key leaves Nodo null, which
// callers test as "no usable node".
NodoExplorer FrmExplorer::LeggiChiave(const QString &chiave)
{
    NodoExplorer n;
    if (chiave.isEmpty())
        return n;
    const QChar primo = chiave.at(0).toUpper();
    if (chiave.compare(QLatin1String("MASTER"), Qt::CaseInsensitive) == 0) {
        n.Nodo = u'M';
    } else if (primo == u'C' && chiave.size() >= 3) {
        // At least three characters are needed: the 'C', one for the kind and one or more for the
        // code. The positions must match the way AttivaExplorer and AggiungiCartella build the
        // key.
        n.Nodo = u'C';
        n.Tipo = chiave.mid(1, 1);
        n.Cartella = chiave.mid(2, 16);
    } else if (primo == u'S') {
        n.Nodo = u'S';
        n.SottoCartella = VbNumero(chiave.mid(1));
    }
    return n;
}

std::int32_t FrmExplorer::VbNumero(const QString &testo)
{
    // The numeric value of a text: its leading digits (after blanks and a sign), 0 when none.
    qsizetype i = 0;
    while (i < testo.size() && testo.at(i).isSpace())
        ++i;
    bool negativo = false;
    if (i < testo.size() && (testo.at(i) == u'-' || testo.at(i) == u'+'))
        negativo = testo.at(i++) == u'-';
    // The sum is kept in 64 bits because the last step may pass the 32-bit range. With
    // "99999999999" the loop stops at 9999999999, the first value beyond the limit, and the clamp
    // below turns it into 2147483647. A minus sign is applied after the clamp, so the lowest
    // result is -2147483647.
    qint64 valore = 0;
    for (; i < testo.size() && testo.at(i).isDigit() && valore < 0x7fffffff; ++i)
        valore = valore * 10 + testo.at(i).digitValue();
    valore = std::min<qint64>(valore, 0x7fffffff);
    return std::int32_t(negativo ? -valore : valore);
}

// A null node gives an empty key, which LeggiChiave reads as no node, so callers can chain the two
// without testing the pointer first.
QString FrmExplorer::ChiaveNodo(const QTreeWidgetItem *nodo)
{
    return nodo ? nodo->data(0, Qt::UserRole).toString() : QString();
}

// Unlike LeggiChiave alone, this gives a subfolder its folder's kind and code, taken from the
// parent node. A subfolder node must therefore sit directly under its folder. With a null node the
// key is empty, so the parent is not looked at.
NodoExplorer FrmExplorer::Nodo(const QTreeWidgetItem *nodo) const
{
    NodoExplorer n = LeggiChiave(ChiaveNodo(nodo));
    if (n.Nodo == u'S') {
        const NodoExplorer cartella = LeggiChiave(ChiaveNodo(nodo->parent()));
        n.Tipo = cartella.Tipo;
        n.Cartella = cartella.Cartella;
    }
    return n;
}

QTreeWidgetItem *FrmExplorer::NodoSelezionato() const
{
    return TreeView1->currentItem();
}

// The listed node is remembered by key and not by pointer, because AttivaExplorer deletes and
// remakes the nodes. After a rebuild the key leads to the new node, or to nullptr when the filter
// no longer shows it.
QTreeWidgetItem *FrmExplorer::NodoElencato() const
{
    return UltimoNodo.isEmpty() ? nullptr : TrovaNodo(UltimoNodo);
}

// Walks the whole tree at each call and compares keys exactly, with case, although LeggiChiave
// accepts "MASTER" in any case.
QTreeWidgetItem *FrmExplorer::TrovaNodo(const QString &chiave) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (ChiaveNodo(*it) == chiave)
            return *it;
    return nullptr;
}

QTreeWidgetItem *FrmExplorer::NodoEvidenziato() const
{
    return TreeView1->property("DropHighlight").value<QTreeWidgetItem *>();
}

// The property holds a plain pointer that does not follow the node's life, so the highlight has to
// be taken off before the node is deleted. AttivaExplorer does this ahead of clearing the tree.
void FrmExplorer::ImpostaNodoEvidenziato(QTreeWidgetItem *nodo)
{
    if (QTreeWidgetItem *prima = NodoEvidenziato())
        if (prima != nodo && TrovaNodo(ChiaveNodo(prima)) == prima)
            prima->setBackground(0, QBrush());
    // An invalid QVariant removes the dynamic property, and NodoEvidenziato then returns nullptr.
    TreeView1->setProperty("DropHighlight", nodo ? QVariant::fromValue(nodo) : QVariant());
    if (nodo)
        nodo->setBackground(0, TreeView1->palette().highlight().color().lighter(160));
}

// Works in two passes: the filtered rows are collected first, then the nodes are made from them,
// so an empty result is known before any node exists. The tree is already cleared by then, and the
// early return leaves it without even the root.
void FrmExplorer::AttivaExplorer()
{
    ImpostaNodoEvidenziato(nullptr);
    TreeView1->clear();
    // Held in an optional so that the wait cursor can be ended early, before the message box asks
    // the user for a click.
    std::optional<ui::WaitCursor> attesa(std::in_place);
    const ModelloJet filtroCartella =
        FiltroCartella.trimmed().isEmpty() ? ModelloJet() : ModelloJet(FiltroCartella, false);
    const ModelloJet filtroSotto = FiltroSottoCartella.trimmed().isEmpty()
                                       ? ModelloJet()
                                       : ModelloJet(FiltroSottoCartella, false);
    // The subfolder's name and code stay QVariant to keep Null apart from an empty text or 0: the
    // left join gives Null for a folder without subfolders.
    struct Riga {
        QString tipo, cdprop, cartella;
        QVariant sotto, codiceSotto;
    };
    std::vector<Riga> righe;
    try {
        // Nodes are made in row order, so this ORDER BY is what sorts both folders and subfolders
        // by name.
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT Tnomi.tipo, Tnomi.cdprop, Tnomi.descrizione AS DesCartella, "
                           "TSottoCartella.descrizione, TSottoCartella.scartella FROM Tnomi LEFT "
                           "JOIN TSottoCartella ON Tnomi.cdprop = TSottoCartella.cartella AND "
                           "Tnomi.tipo = TSottoCartella.tipo ORDER BY Tnomi.descrizione, "
                           "TSottoCartella.descrizione"),
            QVariantList{}, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext()) {
            Riga r{rs.value(0).toString(), rs.value(1).toString().trimmed(), rs.value(2).toString(),
                   rs.value(3), rs.value(4)};
            // A folder pattern keeps all subfolders of the folders it matches; a subfolder
            // pattern keeps only the matching subfolders and the folders that hold one.
            if (!filtroCartella.corrisponde(r.cartella))
                continue;
            // With a subfolder pattern set, a folder without subfolders has only its Null row and
            // is dropped here.
            if (!filtroSotto.vuoto() &&
                (r.sotto.isNull() || !filtroSotto.corrisponde(r.sotto.toString())))
                continue;
            righe.push_back(std::move(r));
        }
    } catch (const std::exception &) {
        // Rows read before the failure are thrown away, so a failed read ends like an empty
        // result, with message 434, and not with a partial tree.
        righe.clear();
    }
    if (righe.empty()) {
        attesa.reset();
        ui::MsgBox(MainApi::Testo(434), ui::vbInformation, kTitolo);
        return;
    }
    auto *radice = new QTreeWidgetItem(TreeView1);
    radice->setText(0, MainApi::Testo(247));
    radice->setData(0, Qt::UserRole, QStringLiteral("MASTER"));
    radice->setIcon(0, Postit::Icona(9));
    // Finds a folder's node by key while the rows go by. Rows of one folder need not be adjacent:
    // two folders with the same name but codes 1 and 2 are sorted together by subfolder name and
    // can alternate, and the map still sends each subfolder to its own folder.
    QHash<QString, QTreeWidgetItem *> cartelle;
    for (const Riga &r : righe) {
        const QString chiave = QLatin1Char('C') + r.tipo.left(1) + r.cdprop.left(16);
        QTreeWidgetItem *cartella = cartelle.value(chiave);
        if (!cartella) {
            cartella = nuovoNodo(radice, chiave, testoNodo(r.cartella), 10);
            cartelle.insert(chiave, cartella);
        }
        if (!r.codiceSotto.isNull())
            nuovoNodo(cartella, QLatin1Char('S') + QString::number(r.codiceSotto.toInt()),
                      testoNodo(r.sotto.toString()), 12);
    }
    radice->setExpanded(true);
    {
        // Selecting the root is part of the rebuild and not a user's choice, so the tree's signals
        // are held back meanwhile.
        const QSignalBlocker blocco(TreeView1);
        TreeView1->setCurrentItem(radice);
    }
    SvuotaLista();
    // The columns are set up at the first successful call only; later rebuilds find seven columns
    // and keep the widths the user may have changed.
    if (ListView1->columnCount() < 7) {
        ListView1->setColumnCount(7);
        const int testi[7] = {430, 585, 183, 645, 649, 224, 228};
        const int larghezze[7] = {3000, 500, 1000, 500, 800, 800, 800};
        QStringList intestazioni;
        for (int t : testi)
            intestazioni << MainApi::Testo(t);
        ListView1->setHeaderLabels(intestazioni);
        for (int i = 0; i < 7; ++i) {
            // At least as wide as its header, so that no header text is cut.
            ListView1->setColumnWidth(
                i, std::max(ui::toPixels(larghezze[i]), ListView1->header()->sectionSizeHint(i)));
            if (i != 0 && i != 2)
                ListView1->headerItem()->setTextAlignment(i, Qt::AlignCenter);
        }
    }
}

// Serves real clicks and also the commands that need a list loaded: Aggiorna and the two that add
// nodes. Raising Cancella first asks a long run in progress to stop, and this happens even when
// Node is null.
void FrmExplorer::TreeView1_NodeClick(QTreeWidgetItem *Node)
{
    ImpostaNodoEvidenziato(nullptr);
    Cancella = true;
    if (!Node)
        return;
    const QString chiave = ChiaveNodo(Node);
    // Another node's documents are removed at once, so they do not stand under the new node while
    // it loads. When the same node is reloaded, this early emptying is skipped.
    if (chiave != UltimoNodo) {
        SvuotaLista();
        Pannello2->clear();
    }
    // No document is current from here until the loading sets one; a node without documents must
    // not leave the previous node's document as the target of commands.
    Generiche::CodDocumentoCorrente = 0;
    ui::WaitCursor attesa;
    try {
        {
            const QSignalBlocker blocco(TreeView1);
            TreeView1->setCurrentItem(Node);
        }
        const NodoExplorer n = Nodo(Node);
        // Named before the loading: a click that takes the list over while it loads names its
        // own node, and this one must not name its node again afterwards.
        UltimoNodo = chiave;
        // The root matches no folder: its list is always empty.
        CaricaLista(n.Tipo, n.Cartella, n.SottoCartella);
        // Focus goes to the view that shows the items: ListView1 in details mode, IconeView1 in
        // the icon and list modes. With thumbnails shown it is not moved.
        if (modo_ == VistaDettagli)
            ListView1->setFocus();
        else if (!ThumbOn)
            IconeView1->setFocus();
    } catch (const std::exception &e) {
        Errori::Registra(lcExplorer(), e, QStringLiteral("showing the node's list"));
    }
}

void FrmExplorer::Aggiorna()
{
    if (QTreeWidgetItem *nodo = NodoElencato())
        TreeView1_NodeClick(nodo);
}

// --- Editing ---

void FrmExplorer::ModificaNodo()
{
    QTreeWidgetItem *nodo = NodoSelezionato();
    if (!nodo)
        return;
    // Setting data and flags would emit itemChanged and look like an edit already made. The block
    // ends on return, while the editor opened by editItem is still waiting for the user, so the
    // signals of the real edit do get through.
    const QSignalBlocker blocco(TreeView1);
    nodo->setData(0, Qt::UserRole + 1, true);
    nodo->setData(0, Qt::UserRole + 2, nodo->text(0));
    nodo->setFlags(nodo->flags() | Qt::ItemIsEditable);
    TreeView1->editItem(nodo, 0);
}

// Checks in order that the node is a folder or subfolder, that its row still exists, that it is
// not a protected one and that the new name has a permitted length; only then does it write. It
// does not change the node's text: the result tells the caller which name to keep.
bool FrmExplorer::TreeView1_AfterLabelEdit(const QString &NewString)
{
    SetFocus();
    QTreeWidgetItem *nodo = NodoSelezionato();
    if (!nodo)
        return false;
    const QString vecchio = nodo->data(0, Qt::UserRole + 2).isValid()
                                ? nodo->data(0, Qt::UserRole + 2).toString()
                                : nodo->text(0);
    const NodoExplorer n = Nodo(nodo);
    if (n.Nodo != u'C' && n.Nodo != u'S')
        return false;
    // The names are read from the rows, never from the node's text.
    QString nomeVecchio;
    try {
        if (n.Nodo == u'S') {
            db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
                QStringLiteral("SELECT descrizione FROM TSottoCartella WHERE scartella = ?"),
                QVariantList{n.SottoCartella}, db::dbOpenSnapshot);
            if (rs.EOF_())
                return false;
            nomeVecchio = rs.value(0).toString();
        } else {
            db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
                QStringLiteral("SELECT descrizione FROM Tnomi WHERE cdprop = ? AND tipo = ?"),
                QVariantList{n.Cartella, n.Tipo}, db::dbOpenSnapshot);
            if (rs.EOF_())
                return false;
            nomeVecchio = rs.value(0).toString();
        }
    } catch (const std::exception &) {
        return false;
    }
    Q_UNUSED(vecchio);
    // The folder with code "0" cannot be renamed, but this test lets its subfolders through. A
    // folder or subfolder named DEFAULT, in any case, is refused just below.
    if (n.Cartella == QLatin1String("0") && n.Nodo == u'C')
        return false;
    if (nomeVecchio.trimmed().toUpper() == QLatin1String("DEFAULT"))
        return false;
    if (n.Nodo == u'S') {
        // A subfolder's name may have 1 to 30 characters, while a folder's needs at least 4: "IVA"
        // is accepted here and refused by the folder check further down.
        if (NewString.isEmpty() || NewString.size() > 30) {
            ui::MsgBox(MainApi::Testo(396), ui::vbInformation, kTitolo);
            return false;
        }
        db::Transaction transazione(MainDb::SpazioLavoro);
        if (!MainDb::RinominaSottoCartella(n.SottoCartella, NewString, true)) {
            transazione.rollback();
            ui::MsgBox(MainApi::Testo(505), ui::vbInformation, kTitolo);
            return false;
        }
        transazione.commit();
        return true;
    }
    if (NewString.size() < 4 || NewString.size() > 30) {
        ui::MsgBox(MainApi::Testo(396), ui::vbInformation, kTitolo);
        return false;
    }
    try {
        // The name and the documents' keywords belong to one transaction: if the reindexing fails,
        // the rename is rolled back too, and the keywords do not end up following a name the
        // folder does not have.
        db::Transaction transazione(MainDb::SpazioLavoro);
        MainDb::DbArchivio.Execute(
            QStringLiteral("UPDATE Tnomi SET descrizione = ? WHERE cdprop = ? AND tipo = ?"),
            QVariantList{NewString, n.Cartella, n.Tipo}, db::dbFailOnError);
        // The documents' keywords follow the new name only where the archive indexes
        // catalogue names.
        if (Generiche::IndicizzaChiavi &&
            !MainDb::ReindicizzaDescrizione(
                nomeVecchio, NewString,
                QStringLiteral(
                    "SELECT coddocumento FROM Tdocumenti WHERE cdprop = ? AND tipoprop = ?"),
                QVariantList{n.Cartella, n.Tipo})) {
            transazione.rollback();
            ui::MsgBox(MainApi::Testo(509), ui::vbInformation, kTitolo);
            return false;
        }
        transazione.commit();
        return true;
    } catch (const db::Error &e) {
        // Only error 3022 is shown to the user; other failures just refuse the new name.
        if (e.Number() == 3022)
            Errori::Mostra(MainApi::Testo(142), e.Number(), ui::vbExclamation, kTitolo);
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

void FrmExplorer::AggiungiSCartella()
{
    TreeView1->setFocus();
    QTreeWidgetItem *cartella = NodoSelezionato();
    // A new subfolder asked for on a subfolder becomes its sibling, since the tree has no deeper
    // level. With the root or nothing selected, the kind test below ends the command.
    if (cartella && LeggiChiave(ChiaveNodo(cartella)).Nodo == u'S')
        cartella = cartella->parent();
    const NodoExplorer n = LeggiChiave(ChiaveNodo(cartella));
    if (n.Nodo != u'C')
        return;
    const QString nome = ui::InputBox(MainApi::Testo(382) + cartella->text(0), kTitolo).trimmed();
    if (nome.isEmpty())
        return;
    // TreeView1_AfterLabelEdit refuses to rename anything called DEFAULT, so a subfolder created
    // with that name could not be renamed here afterwards.
    if (nome.toUpper() == QLatin1String("DEFAULT")) {
        ui::MsgBox(MainApi::Testo(179), ui::vbInformation, kTitolo);
        return;
    }
    if (nome.size() > 30) {
        ui::MsgBox(MainApi::Testo(570), ui::vbInformation, kTitolo);
        return;
    }
    const std::int32_t codice = MainDb::NuovaSottoCartella(nome, n.Tipo, n.Cartella, true);
    if (codice == 0) {
        ui::MsgBox(MainApi::Testo(785), ui::vbInformation, kTitolo);
        return;
    }
    // The node is added by hand with the same key form as in AttivaExplorer, without a rebuild. It
    // therefore shows even when the current filter would leave it out, until the tree is next
    // built.
    QTreeWidgetItem *nodo =
        nuovoNodo(cartella, QLatin1Char('S') + QString::number(codice), testoNodo(nome), 12);
    TreeView1_NodeClick(nodo);
    TreeView1->setCurrentItem(nodo);
    // Also opens the folder if it was collapsed, so that the new node can be seen.
    TreeView1->scrollToItem(nodo);
}

void FrmExplorer::AggiungiCartella()
{
    const QString nome = ui::InputBox(MainApi::Testo(426), MainApi::Testo(380)).trimmed();
    if (nome.isEmpty())
        return;
    if (nome.size() > 30) {
        ui::MsgBox(MainApi::Testo(200), ui::vbInformation, kTitolo);
        return;
    }
    try {
        QString codice, tipo;
        // On success `codice` and `tipo` come back filled in, and the new node's key is made from
        // them.
        if (!MainDb::NuovaCartella(codice, tipo, nome)) {
            ui::MsgBox(MainApi::Testo(495), ui::vbQuestion, kTitolo);
            return;
        }
        // There is no root when AttivaExplorer found no rows; in that case no node is added here.
        QTreeWidgetItem *radice = TrovaNodo(QStringLiteral("MASTER"));
        if (!radice)
            return;
        QTreeWidgetItem *nodo =
            nuovoNodo(radice, QLatin1Char('C') + tipo + codice.trimmed(), testoNodo(nome), 10);
        TreeView1_NodeClick(nodo);
        TreeView1->setCurrentItem(nodo);
        TreeView1->scrollToItem(nodo);
    } catch (const std::exception &e) {
        Errori::Registra(lcExplorer(), e, QStringLiteral("making the new folder"));
    }
}
