/*
 * Shows the folders of Tnomi and the subfolders of TSottoCartella as a three-level tree and edits
 * the subfolders. The node keys carry the identity of each row, and the handlers decode them by
 * position, so key layout and decoding must change together. AttivaForm fills the tree; the
 * buttons then act on the current node, and the database is written before a node is added,
 * relabelled or removed. OK joins the keys of a subfolder and its folder into the answer for
 * FormProvenienza.
 */
#include "catalogue/FrmSCartella.h"

#include "catalogue/Catalogo.h"
#include "catalogue/Registro.h"
#include "common/App.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "database/MainDb.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace
{

constexpr int kChiave = Qt::UserRole;
// These values index the icon table in nodo, whose last entry is 4; a new value needs an entry
// there.
enum Figura { Radice = 4, Chiusa = 1, Aperta = 2, Sotto = 3 };

// A null node gives false, so the handlers can pass the current item even when nothing is
// selected. The same holds for cartella.
bool sottocartella(const QTreeWidgetItem *n)
{
    return n && n->data(0, kChiave).toString().startsWith(QLatin1Char('S'));
}
bool cartella(const QTreeWidgetItem *n)
{
    return n && n->data(0, kChiave).toString().startsWith(QLatin1Char('R'));
}

} // namespace

FrmSCartella::FrmSCartella() : ui::Form(ui::FormKind::Dialog)
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto pulsante = [this](const char *nome) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    CmdAggiungi = pulsante("CmdAggiungi");
    CmdVaria = pulsante("CmdVaria");
    CmdElimina = pulsante("CmdElimina");
    CmdOk = pulsante("CmdOk");
    CmdAnnulla = pulsante("CmdAnnulla");
    auto *riga = new QHBoxLayout(this);
    riga->addWidget(TreeView1, 1);
    auto *colonna = new QVBoxLayout;
    for (QPushButton *b : {CmdAggiungi, CmdVaria, CmdElimina, CmdOk, CmdAnnulla})
        colonna->addWidget(b);
    colonna->addStretch();
    riga->addLayout(colonna);
    resize(ui::toPixels(6000), ui::toPixels(4500));

    connect(CmdAggiungi, &QPushButton::clicked, this, &FrmSCartella::CmdAggiungi_Click);
    connect(CmdVaria, &QPushButton::clicked, this, &FrmSCartella::CmdVaria_Click);
    connect(CmdElimina, &QPushButton::clicked, this, &FrmSCartella::CmdElimina_Click);
    connect(CmdOk, &QPushButton::clicked, this, &FrmSCartella::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmSCartella::CmdAnnulla_Click);
    auto figura = [this](QTreeWidgetItem *n, int f) {
        // The root keeps its drive icon whether open or closed.
        if (n->data(0, kChiave).toString() == QLatin1String("M"))
            return;
        n->setIcon(0, style()->standardIcon(f == Aperta ? QStyle::SP_DirOpenIcon
                                                        : QStyle::SP_DirClosedIcon));
    };
    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [figura](QTreeWidgetItem *n) { figura(n, Aperta); });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this,
            [figura](QTreeWidgetItem *n) { figura(n, Chiusa); });
    // The end of a label edit: the delegate commits the new text into the item.
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *n, int) {
        // Qt also emits itemChanged when code alters an item, for example its icon on expanding. A
        // null testoPrima_ means no rename is open, and such changes are ignored.
        if (testoPrima_.isNull() || !sottocartella(n))
            return;
        const QString nuovo = n->text(0);
        // Without the blocker, putting the old text back would re-enter this handler. It stays in
        // force during TreeView1_AfterLabelEdit, and restoring the text first means a refused or
        // failed rename needs no undo on screen.
        const QSignalBlocker fermo(TreeView1);
        n->setText(0, testoPrima_);
        TreeView1_AfterLabelEdit(n, nuovo);
    });
    new TastiDialogo(this, nullptr, CmdAnnulla);
}

void FrmSCartella::Form_Load()
{
    setCaption(MainApi::Testo(782));
    CmdAggiungi->setText(MainApi::Testo(23));
    CmdVaria->setText(MainApi::Testo(70));
    CmdElimina->setText(MainApi::Testo(30));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(44));
}

// A null padre puts the node at the top level; otherwise it becomes the last child of padre.
// figura must lie between 0 and 4.
QTreeWidgetItem *FrmSCartella::nodo(const QString &chiave, const QString &testo, int figura,
                                    QTreeWidgetItem *padre)
{
    auto *n = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(TreeView1);
    n->setData(0, kChiave, chiave);
    // Only the label is cut, to the same 30 characters that adding and renaming accept; the stored
    // description is untouched.
    n->setText(0, testo.left(30));
    const QStyle::StandardPixmap icone[] = {QStyle::SP_DirClosedIcon, QStyle::SP_DirClosedIcon,
                                            QStyle::SP_DirOpenIcon, QStyle::SP_FileDialogNewFolder,
                                            QStyle::SP_DriveHDIcon};
    n->setIcon(0, style()->standardIcon(icone[figura]));
    return n;
}

// Walks the whole tree from the top and returns the first node whose key matches exactly, case
// included.
QTreeWidgetItem *FrmSCartella::Nodo(const QString &Chiave) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, kChiave).toString() == Chiave)
            return *it;
    return nullptr;
}

QTreeWidgetItem *FrmSCartella::selezionato() const
{
    return TreeView1->currentItem();
}

bool FrmSCartella::AttivaForm(const Filtro &Filtro)
{
    where_ = Filtro;
    // Destroys the existing nodes, so item pointers kept from an earlier fill are no longer valid.
    TreeView1->clear();
    QTreeWidgetItem *radice = nodo(QStringLiteral("M"), MainApi::Testo(910), Radice, nullptr);
    radice->setExpanded(true);
    ui::WaitCursor attesa;
    QVariantList parametri;
    // The list names the fields a filter may use; parametri receives the values that go to
    // OpenRecordset with the query.
    const QString condizione = Generiche::SqlFiltro(
        Filtro,
        {QStringLiteral("Tnomi.descrizione"), QStringLiteral("Tnomi.cdprop"),
         QStringLiteral("Tnomi.tipo"), QStringLiteral("TSottoCartella.descrizione")},
        parametri);
    // The LEFT JOIN keeps folders that have no subfolder. They arrive as one row with a null
    // subfolder description, which the loop below turns into a folder node without children.
    QString sql = QStringLiteral(
        "SELECT Tnomi.tipo, Tnomi.cdprop, Tnomi.descrizione AS DesCartella, "
        "TSottoCartella.descrizione, TSottoCartella.scartella FROM Tnomi LEFT JOIN TSottoCartella "
        "ON TSottoCartella.cartella = Tnomi.cdprop AND TSottoCartella.tipo = Tnomi.tipo");
    if (!condizione.isEmpty())
        sql += QStringLiteral(" WHERE ") + condizione;
    sql += QStringLiteral(" ORDER BY Tnomi.descrizione, TSottoCartella.scartella");
    try {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            QTreeWidgetItem *corrente = nullptr;
            QString chiavePrima;
            for (; !rs.EOF_(); rs.MoveNext()) {
                // Kind A with code "12 " gives "RA12". The kind must be exactly one character,
                // because the handlers take position 1 as the kind and the rest as the code.
                const QString chiave =
                    QLatin1Char('R') + rs.value(0).toString() + rs.value(1).toString().trimmed();
                // A folder node is made when the key differs from the previous row's, which relies
                // on a folder's rows being adjacent. Two rows for A and 12 with subfolders 7 and 9
                // give one "RA12" holding "S7" and "S9".
                if (!corrente || chiave != chiavePrima)
                    corrente = nodo(chiave, rs.value(2).toString(), Chiusa, radice);
                chiavePrima = chiave;
                if (!rs.value(3).toString().isEmpty())
                    nodo(QLatin1Char('S') + QString::number(rs.value(4).toInt()),
                         rs.value(3).toString(), Sotto, corrente);
            }
            return true;
        }
    } catch (const std::exception &e) {
        // A failed query is logged and then ends like an empty result, with message 434 and false.
        // Nodes added before the failure stay in the tree.
        Errori::Registra(lcCatalogo(), e, QStringLiteral("filling the folder tree"));
    }
    ui::MsgBox(MainApi::Testo(434), ui::vbInformation, ui::ProductName);
    return false;
}

void FrmSCartella::CmdAggiungi_Click()
{
    QTreeWidgetItem *n = selezionato();
    if (!n)
        return;
    // With a subfolder selected, the new one is added beside it, under the same folder. The root
    // is neither kind and gets message 963.
    if (sottocartella(n))
        n = n->parent();
    if (!cartella(n)) {
        ui::MsgBox(MainApi::Testo(963), ui::vbInformation, ui::ProductName);
        return;
    }
    const QString chiave = n->data(0, kChiave).toString();
    // "RA12" splits into kind "A" and code "12".
    const QString tipo = chiave.mid(1, 1);
    const QString codice = chiave.mid(2);
    const QString nome =
        ui::InputBox(MainApi::Testo(382) + n->text(0), MainApi::Testo(682)).trimmed();
    if (nome.isEmpty())
        return;
    if (nome.size() > 30) {
        ui::MsgBox(MainApi::Testo(570), ui::vbInformation, ui::ProductName);
        return;
    }
    const std::int32_t nuova = MainDb::NuovaSottoCartella(nome, tipo, codice, false);
    // Zero means no subfolder was created, so no node is added.
    if (nuova == 0) {
        ui::MsgBox(MainApi::Testo(534), ui::vbInformation, ui::ProductName);
        return;
    }
    QTreeWidgetItem *s = nodo(QLatin1Char('S') + QString::number(nuova), nome, Sotto, n);
    TreeView1->scrollToItem(s);
}

void FrmSCartella::CmdVaria_Click()
{
    QTreeWidgetItem *n = selezionato();
    if (cartella(n)) {
        ui::MsgBox(MainApi::Testo(363), ui::vbInformation, ui::ProductName);
    } else if (sottocartella(n)) {
        testoPrima_ = n->text(0);
        n->setFlags(n->flags() | Qt::ItemIsEditable);
        TreeView1->editItem(n, 0);
    }
}

void FrmSCartella::TreeView1_AfterLabelEdit(QTreeWidgetItem *Nodo, const QString &NuovoTesto)
{
    // Ends the rename before anything else can fail, so later item changes are not taken for an
    // edit.
    testoPrima_ = QString();
    Nodo->setFlags(Nodo->flags() & ~Qt::ItemIsEditable);
    if (NuovoTesto.isEmpty() || NuovoTesto.size() > 30) {
        ui::MsgBox(MainApi::Testo(396), ui::vbInformation, ui::ProductName);
        return;
    }
    // Drops the leading S: "S7" gives 7.
    const std::int32_t codice = Nodo->data(0, kChiave).toString().mid(1).toInt();
    bool sparita = false;
    db::ErrorInfo errore;
    const Catalogo::Esito esito = Catalogo::InTransazione(
        [&] {
            // No updated row means the subfolder has gone from the table. The false return refuses
            // the transaction, and sparita outlives it to select the message.
            sparita =
                Catalogo::Esegui(
                    QStringLiteral("UPDATE TSottoCartella SET descrizione = ? WHERE scartella = ?"),
                    {NuovoTesto, codice}) == 0;
            return !sparita;
        },
        &errore);
    if (esito == Catalogo::Esito::Fatto) {
        // The method is public and may run outside the itemChanged handler, so it blocks the
        // signal itself. When nested, the blocker restores the state it found.
        const QSignalBlocker fermo(TreeView1);
        Nodo->setText(0, NuovoTesto);
        Catalogo::CatalogoCambiato();
        return;
    }
    // A vanished row is tested first because it is not a database error and errore would not
    // describe it. Next comes a duplicate name, then the database's own text; message 505 follows
    // in each case.
    ui::MsgBox(sparita                                  ? MainApi::Testo(503)
               : errore.number == db::err::DuplicateKey ? MainApi::Testo(213)
                                                        : errore.description,
               ui::vbInformation, ui::ProductName);
    ui::MsgBox(MainApi::Testo(505), ui::vbInformation, ui::ProductName);
}

void FrmSCartella::CmdElimina_Click()
{
    QTreeWidgetItem *n = selezionato();
    if (cartella(n)) {
        ui::MsgBox(MainApi::Testo(349), ui::vbInformation, ui::ProductName);
        return;
    }
    if (!sottocartella(n))
        return;
    const std::int32_t codice = n->data(0, kChiave).toString().mid(1).toInt();
    const QString documenti =
        QStringLiteral("SELECT 1 FROM Tdocumenti WHERE sottocartella = ? LIMIT 1");
    auto conDocumenti = [] {
        ui::MsgBox(MainApi::Testo(350), ui::vbInformation + ui::vbMsgBoxHelpButton, ui::ProductName,
                   App::HelpFile, 21);
    };
    try {
        // Checked before the question, so the user is not asked to confirm a delete that would be
        // refused. If this check fails it is only logged, since the transaction repeats it.
        if (Catalogo::Esiste(documenti, {codice})) {
            conDocumenti();
            return;
        }
    } catch (const std::exception &e) {
        Errori::Registra(lcCatalogo(), e, QStringLiteral("looking for the folder's documents"));
    }
    if (ui::MsgBox(MainApi::Testo(254), ui::vbYesNo + ui::vbInformation, ui::ProductName) !=
        ui::vbYes)
        return;
    // The check runs again with the delete, so no document can be filed in between.
    enum { Nessuno, Documenti, Sparita } rifiuto = Nessuno;
    db::ErrorInfo errore;
    const Catalogo::Esito esito = Catalogo::InTransazione(
        [&] {
            if (Catalogo::Esiste(documenti, {codice}))
                rifiuto = Documenti;
            else if (Catalogo::Esegui(
                         QStringLiteral("DELETE FROM TSottoCartella WHERE scartella = ?"),
                         {codice}) == 0)
                rifiuto = Sparita;
            return rifiuto == Nessuno;
        },
        &errore);
    if (esito == Catalogo::Esito::Fatto) {
        // Deleting the item also takes it out of the tree. It waits for the transaction to
        // succeed, so a refused delete leaves the node; n must not be used afterwards.
        delete n;
        Catalogo::CatalogoCambiato();
        return;
    }
    if (rifiuto == Documenti) {
        conDocumenti();
        return;
    }
    ui::MsgBox(rifiuto == Sparita ? MainApi::Testo(503) : errore.description, ui::vbInformation,
               ui::ProductName);
    ui::MsgBox(MainApi::Testo(493), ui::vbInformation, ui::ProductName);
}

void FrmSCartella::CmdOk_Click()
{
    QTreeWidgetItem *n = selezionato();
    if (cartella(n)) {
        ui::MsgBox(MainApi::Testo(366), ui::vbInformation, ui::ProductName);
        return;
    }
    if (!sottocartella(n))
        return;
    // Subfolder nodes are created only beneath a folder node, so parent() is not null here.
    const QString padre = n->parent()->data(0, kChiave).toString();
    // Folder "RA12" and subfolder "S7" give "A;12;7".
    const QString testo = padre.mid(1, 1) + QLatin1Char(';') + padre.mid(2) + QLatin1Char(';') +
                          n->data(0, kChiave).toString().mid(1);
    Hide();
    // The caller is answered only if it is still loaded and implements RitornoScelta; otherwise
    // the window just closes.
    auto *chi = FormProvenienza && ui::Forms::isLoaded(FormProvenienza)
                    ? dynamic_cast<RitornoScelta *>(FormProvenienza)
                    : nullptr;
    if (chi)
        chi->Ritorno(testo, QStringLiteral("SOTTOCARTELLA"));
    Unload();
}

void FrmSCartella::CmdAnnulla_Click()
{
    Unload();
}
