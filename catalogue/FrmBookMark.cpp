/*
 * Shows the archive's bookmarks in a grid and acts on the current row. AttivaForm fills the list
 * the first time through apri, and adding or removing calls apri again, so the grid is refreshed
 * from the database and not patched in place. Viewing and printing share accedi, which hides the
 * window, hands the document code on and then unloads. DbBook holds the rows with their document
 * code, while the grid sees them through a proxy that drops that column.
 */
#include "catalogue/FrmBookMark.h"

#include "access/MainApi.h"
#include "catalogue/Generiche.h"
#include "catalogue/Registro.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "database/MainDb.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace
{

// The grid's three columns first, in their order; the document code last.
const char *const kElenco =
    "SELECT Tdocumenti.Titolo AS B, bookm.bookm AS A, Tnomi.descrizione AS C, bookm.coddocumento "
    "FROM bookm LEFT JOIN Tdocumenti ON Tdocumenti.coddocumento = bookm.coddocumento "
    "LEFT JOIN Tnomi ON Tnomi.cdprop = Tdocumenti.cdprop AND Tnomi.tipo = Tdocumenti.tipoprop";
// Source columns 0 to 2 pass the filter and column 3, coddocumento, does not. Another visible
// column needs its place before coddocumento in kElenco, a higher count here and an entry in
// apri's caption table.
constexpr int kColonneGriglia = 3;

// The grid's columns of the list: the document code stays out of the grid altogether, so no
// screen reader reads it as a column.
class ColonneGriglia : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsColumn(int colonna, const QModelIndex &) const override
    {
        return colonna < kColonneGriglia;
    }
};

} // namespace

FrmBookMark::FrmBookMark() : ui::Form(ui::FormKind::Dialog)
{
    // The archive's bookmarks: it goes when the archive is closed.
    setRole(ui::FormRole::ArchiveRows);
    LblBookMark = new QLabel(this);
    LblBookMark->setObjectName(QStringLiteral("LblBookMark"));
    TxtBookMark = new QLineEdit(this);
    TxtBookMark->setObjectName(QStringLiteral("TxtBookMark"));
    TxtBookMark->setMaxLength(30);
    DbBook = new db::RecordsetModel(this);
    DbBook->setObjectName(QStringLiteral("DbBook"));
    DbGridBook = new QTableView(this);
    DbGridBook->setObjectName(QStringLiteral("DbGridBook"));
    // The proxy hides a column but neither sorts nor filters rows, so grid row n is DbBook row n.
    // CmdRimuovi_Click and accedi use the grid's row number directly on DbBook; if sorting were
    // turned on here, they would need mapToSource first.
    auto *colonne = new ColonneGriglia(this);
    colonne->setSourceModel(DbBook);
    DbGridBook->setModel(colonne);
    DbGridBook->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGridBook->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGridBook->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGridBook->verticalHeader()->hide();
    auto pulsante = [this](const char *nome) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    CmdAggiungi = pulsante("CmdAggiungi");
    CmdRimuovi = pulsante("CmdRimuovi");
    CmdVisualizza = pulsante("CmdVisualizza");
    CmdStampa = pulsante("CmdStampa");
    CmdEsci = pulsante("CmdEsci");

    auto *colonna = new QVBoxLayout(this);
    auto *testo = new QHBoxLayout;
    testo->addWidget(LblBookMark);
    testo->addWidget(TxtBookMark, 1);
    testo->addWidget(CmdAggiungi);
    colonna->addLayout(testo);
    colonna->addWidget(DbGridBook, 1);
    auto *riga = new QHBoxLayout;
    riga->addWidget(CmdRimuovi);
    riga->addStretch();
    riga->addWidget(CmdVisualizza);
    riga->addWidget(CmdStampa);
    riga->addWidget(CmdEsci);
    colonna->addLayout(riga);
    resize(ui::toPixels(8700), ui::toPixels(4200));

    connect(CmdAggiungi, &QPushButton::clicked, this, &FrmBookMark::CmdAggiungi_Click);
    connect(CmdRimuovi, &QPushButton::clicked, this, &FrmBookMark::CmdRimuovi_Click);
    connect(CmdVisualizza, &QPushButton::clicked, this, &FrmBookMark::CmdVisualizza_Click);
    connect(CmdStampa, &QPushButton::clicked, this, &FrmBookMark::CmdStampa_Click);
    connect(CmdEsci, &QPushButton::clicked, this, &FrmBookMark::CmdEsci_Click);
    new TastiDialogo(this, nullptr, CmdEsci);
}

void FrmBookMark::Form_Load()
{
    setCaption(MainApi::Testo(551));
    LblBookMark->setText(MainApi::Testo(582));
    CmdAggiungi->setText(MainApi::Testo(23));
    CmdRimuovi->setText(MainApi::Testo(30));
    CmdVisualizza->setText(MainApi::Testo(113));
    CmdStampa->setText(MainApi::Testo(102));
    CmdEsci->setText(MainApi::Testo(44));
}

void FrmBookMark::AttivaForm()
{
    if (legato_)
        return;
    // Set before the query runs, so a first opening that fails is not tried again by a later
    // AttivaForm; adding or removing still reads the list, as they call apri themselves.
    legato_ = true;
    apri();
}

void FrmBookMark::apri()
{
    try {
        DbBook->setQuery(MainDb::DbArchivio, QLatin1String(kElenco));
    } catch (const std::exception &) {
        // After a failed query the grid is emptied, so no rows of an earlier reading stay to be
        // acted on.
        DbBook->setRecordset(db::Recordset());
    }
    // Title, name, folder; the document code is in every row but not in the grid.
    const struct {
        QString testo;
        int larghezza;
    } colonne[kColonneGriglia] = {
        {MainApi::Testo(593), 2500}, {QStringLiteral("Bookm"), 2500}, {MainApi::Testo(199), 3000}};
    // Bounded by columnCount as well, since the recordset put in after a failure may have fewer
    // columns. The widths are set at every reading, so a column the user has widened returns to
    // its starting width.
    for (int c = 0; c < kColonneGriglia && c < DbBook->columnCount(); ++c) {
        DbBook->setHeader(c, colonne[c].testo);
        DbGridBook->setColumnWidth(c, ui::toPixels(colonne[c].larghezza));
    }
    // Every reading ends on the first row: after removing row 5 the current row is 0, not the
    // neighbour of the removed one.
    if (DbBook->rowCount() > 0)
        DbGridBook->selectRow(0);
}

void FrmBookMark::CmdAggiungi_Click()
{
    // Only an empty box is refused; the text is passed on as typed, without trimming.
    if (TxtBookMark->text().isEmpty()) {
        ui::MsgBox(MainApi::Testo(383), ui::vbInformation, ui::ProductName);
        return;
    }
    Generiche::AggiungiSegnalibro(TxtBookMark->text());
    apri();
}

void FrmBookMark::CmdRimuovi_Click()
{
    // With no current index row() is -1, which the next test turns away.
    const int riga = DbGridBook->currentIndex().row();
    if (riga < 0 || riga >= DbBook->rowCount())
        return;
    try {
        // Moves the recordset to the chosen row, so the values read below are that row's.
        DbBook->setCurrentRow(riga);
        const db::Recordset rs = DbBook->recordset();
        // Code and name together pick the bookmark: with "x" and "y" on document 12, removing "x"
        // leaves "y". The code comes from bookm itself, so it is there even when the document is
        // gone. "A" is the query's alias for bookm.bookm.
        MainDb::DbArchivio.Execute(
            QStringLiteral("DELETE FROM bookm WHERE coddocumento = ? AND bookm = ?"),
            {rs.value(QStringLiteral("coddocumento")), rs.value(QStringLiteral("A"))},
            db::dbFailOnError);
    } catch (const std::exception &e) {
        // A failure goes to the log; the list is read again either way, so a row that was not
        // deleted shows again.
        Errori::Registra(lcCatalogo(), e, QStringLiteral("deleting a bookmark"));
    }
    apri();
}

void FrmBookMark::accedi(const QString &azione)
{
    // With no row to act on, the window stays as it is.
    const int riga = DbGridBook->currentIndex().row();
    std::int32_t codice = 0;
    try {
        if (riga < 0 || riga >= DbBook->rowCount())
            return;
        DbBook->setCurrentRow(riga);
        // The code is copied out while the row is at hand; a failure here returns before Hide,
        // leaving the window open.
        codice = DbBook->recordset().value(QStringLiteral("coddocumento")).toInt();
    } catch (const std::exception &) {
        return;
    }
    Hide();
    MainApi::AccediDocumento(codice, azione);
    db::DBEngine::Idle(db::dbFreeLocks);
    // Unloading comes last, after the document call has returned, and nothing of the window is
    // used after it.
    Unload();
}
