/*
 * Shows a catalogue table as a list to browse, sort, search, edit and choose from, set up by a
 * Modello. AttivaForm builds the query from WhereClause and Ordinamento and loads it into Dbnomi;
 * Trova and the column headers change one of those two and call it again. The current record of
 * Dbnomi is the shared state: MuoviRecord, Rileggi and RileggiSu move it, mostraCorrente carries
 * it over to the grid, and a click in the grid carries it back. Campo, CmdOk_Click and
 * CancellaRiga then work from that record.
 */
#include "catalogue/ElencoCatalogo.h"

#include "catalogue/Catalogo.h"
#include "catalogue/FrmOpzRicerca.h"
#include "catalogue/Registro.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "common/TastiDialogo.h"
#include "database/MainDb.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <utility>

ElencoCatalogo::ElencoCatalogo(const Modello &modello) : m_(modello)
{
    // A table of the archive's catalogue: it goes when the archive is closed.
    setRole(ui::FormRole::ArchiveRows);
    auto *ordine = new QLabel(this);
    ordine->setObjectName(QStringLiteral("PnlOrdinamento"));
    ordine->setFrameShape(QFrame::StyledPanel);
    PnlDesOrdinamento->setFrameShape(QFrame::StyledPanel);
    QPalette blu = PnlDesOrdinamento->palette();
    blu.setColor(QPalette::WindowText, Qt::blue);
    PnlDesOrdinamento->setPalette(blu);
    auto *sopra = new QHBoxLayout;
    sopra->addWidget(ordine);
    sopra->addWidget(PnlDesOrdinamento, 1);

    Dbnomi = new db::RecordsetModel(this);
    Dbnomi->setObjectName(QStringLiteral("Dbnomi"));
    // The model is set before the selection model is connected below, because setModel gives the
    // view a new selection model and a connection to the old one would be lost.
    DbNominativi->setModel(Dbnomi);
    DbNominativi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbNominativi->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbNominativi->setSelectionMode(QAbstractItemView::SingleSelection);
    DbNominativi->verticalHeader()->hide();
    DbNominativi->horizontalHeader()->setSectionsClickable(true);
    QPalette testoBlu = DbNominativi->palette();
    testoBlu.setColor(QPalette::Text, Qt::blue);
    DbNominativi->setPalette(testoBlu);

    riga_ = new QFrame(this);
    riga_->setObjectName(QStringLiteral("SSPanel1"));
    riga_->setFrameShape(QFrame::StyledPanel);
    auto *pulsanti = new QHBoxLayout(riga_);
    pulsanti->setContentsMargins(4, 4, 4, 4);
    auto pulsante = [this](const char *nome) {
        auto *b = new QPushButton(riga_);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    auto figura = [this, &pulsante](const char *nome, QStyle::StandardPixmap icona) {
        QPushButton *b = pulsante(nome);
        b->setIcon(style()->standardIcon(icona));
        return b;
    };
    CmdPrimo = figura("CmdPrimo", QStyle::SP_MediaSkipBackward);
    CmdIndietro = figura("CmdIndietro", QStyle::SP_MediaSeekBackward);
    CmdTrova = figura("CmdTrova", QStyle::SP_FileDialogContentsView);
    CmdAvanti = figura("CmdAvanti", QStyle::SP_MediaSeekForward);
    CmdUltimo = figura("CmdUltimo", QStyle::SP_MediaSkipForward);
    QList<QPushButton *> paginazione{CmdPrimo, CmdIndietro, CmdTrova, CmdAvanti, CmdUltimo};
    QList<QPushButton *> altri;
    // The three editing buttons are made only for a list that manages its rows, so each later use
    // of them tests Gestione again.
    if (m_.Gestione) {
        CmdAggiungi = pulsante("CmdAggiungi");
        CmdVaria = pulsante("CmdVaria");
        CmdCancella = pulsante("CmdCancella");
        altri << CmdAggiungi << CmdVaria << CmdCancella;
    }
    CmdAnnulla = pulsante("CmdAnnulla");
    CmdOk = pulsante("CmdOk");
    // The two layouts differ in more than the side of the paging buttons: with paging at the end
    // CmdOk stands before CmdAnnulla, otherwise after it.
    if (m_.PaginazioneInFondo) {
        for (QPushButton *b : altri + QList<QPushButton *>{CmdOk, CmdAnnulla})
            pulsanti->addWidget(b);
        pulsanti->addStretch();
        for (QPushButton *b : paginazione)
            pulsanti->addWidget(b);
    } else {
        for (QPushButton *b : paginazione)
            pulsanti->addWidget(b);
        pulsanti->addStretch();
        for (QPushButton *b : altri + QList<QPushButton *>{CmdAnnulla, CmdOk})
            pulsanti->addWidget(b);
    }

    auto *colonna = new QVBoxLayout(this);
    colonna->addLayout(sopra);
    colonna->addWidget(DbNominativi, 1);
    colonna->addWidget(riga_);
    resize(ui::toPixels(m_.Larghezza), ui::toPixels(m_.Altezza));

    connect(CmdPrimo, &QPushButton::clicked, this, [this] { MuoviRecord(QStringLiteral("P")); });
    connect(CmdIndietro, &QPushButton::clicked, this, [this] { MuoviRecord(QStringLiteral("I")); });
    connect(CmdAvanti, &QPushButton::clicked, this, [this] { MuoviRecord(QStringLiteral("A")); });
    connect(CmdUltimo, &QPushButton::clicked, this, [this] { MuoviRecord(QStringLiteral("U")); });
    connect(CmdTrova, &QPushButton::clicked, this, &ElencoCatalogo::Trova);
    connect(CmdOk, &QPushButton::clicked, this, &ElencoCatalogo::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &ElencoCatalogo::CmdAnnulla_Click);
    if (m_.Gestione) {
        connect(CmdAggiungi, &QPushButton::clicked, this,
                [this] { GestisciRecord(QStringLiteral("A")); });
        connect(CmdVaria, &QPushButton::clicked, this,
                [this] { GestisciRecord(QStringLiteral("V")); });
        connect(CmdCancella, &QPushButton::clicked, this, [this] { CmdCancella_Click(); });
    }
    connect(DbNominativi->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logica) {
                // The header counts the query's columns, hidden ones included, while
                // DbNominativi_HeadClick counts the entries of Colonne. If the second entry shows
                // the query's column 3, a click on section 3 becomes HeadClick(1).
                for (int i = 0; i < m_.Colonne.size(); ++i)
                    if (Dbnomi->fieldColumn(m_.Colonne[i].Campo) == logica)
                        DbNominativi_HeadClick(i);
            });
    // A row the user clicks becomes the query's current record.
    connect(DbNominativi->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &corrente) {
                // When mostraCorrente selects the record's own row the two numbers agree, so the
                // record is not set a second time; only a row picked in the grid moves it.
                if (corrente.isValid() && corrente.row() != Dbnomi->currentRow())
                    Dbnomi->setCurrentRow(corrente.row());
            });
    if (m_.OkConDoppioClic)
        connect(DbNominativi, &QTableView::doubleClicked, this, &ElencoCatalogo::CmdOk_Click);
    // Without OkPredefinito no default button is passed.
    new TastiDialogo(this, m_.OkPredefinito ? CmdOk : nullptr, CmdAnnulla);
}

// For lists that need a button of their own. It goes just before CmdAnnulla, so several buttons
// stand in the order of the calls; with paging at the end that place is between CmdOk and
// CmdAnnulla. The cast relies on the constructor having given riga_ a QHBoxLayout.
QPushButton *ElencoCatalogo::aggiungiPulsante(const char *nome)
{
    auto *b = new QPushButton(riga_);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    auto *pulsanti = static_cast<QHBoxLayout *>(riga_->layout());
    pulsanti->insertWidget(pulsanti->indexOf(CmdAnnulla), b);
    return b;
}

void ElencoCatalogo::Form_Load()
{
    setCaption(MainApi::Testo(m_.Caption));
    if (auto *ordine = findChild<QLabel *>(QStringLiteral("PnlOrdinamento")))
        ordine->setText(MainApi::Testo(452));
    if (m_.Gestione) {
        CmdAggiungi->setText(MainApi::Testo(23));
        CmdVaria->setText(MainApi::Testo(70));
        CmdCancella->setText(MainApi::Testo(30));
    }
    CmdAnnulla->setText(MainApi::Testo(44));
    CmdOk->setText(MainApi::Testo(74));
    // The picture buttons say what they do to a mouse pointer and to a screen reader.
    const std::pair<QPushButton *, int> figure[] = {
        {CmdPrimo, 812}, {CmdIndietro, 813}, {CmdTrova, 206}, {CmdAvanti, 815}, {CmdUltimo, 816}};
    for (const auto &[pulsante, testo] : figure) {
        pulsante->setToolTip(MainApi::Testo(testo));
        pulsante->setAccessibleName(MainApi::Testo(testo));
    }
}

void ElencoCatalogo::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void ElencoCatalogo::Form_Unload(int &)
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

// Text 463 goes with a sort on descrizione, in whatever case it is written; another sort, or none,
// gets 462.
int ElencoCatalogo::TestoOrdinamento() const
{
    return Ordinamento.trimmed().compare(QLatin1String("descrizione"), Qt::CaseInsensitive) == 0
               ? 463
               : 462;
}

// Loads the list anew from WhereClause and Ordinamento and goes to the first row. Set both before
// the call; whatever row was current is not kept.
void ElencoCatalogo::AttivaForm()
{
    // The fields the filter and the sort may name: those of the query.
    QStringList campi;
    for (const Colonna &c : m_.Colonne)
        campi << c.Campo;
    for (const Ricerca &r : m_.Ricerche)
        campi << r.Campo;
    campi << m_.CampoRisposta;
    for (const QString &o : m_.OrdinaPerColonna)
        if (!o.isEmpty())
            campi << o;

    QString sql = m_.Query;
    QVariantList parametri;
    const QString condizione = Generiche::SqlFiltro(WhereClause, campi, parametri);
    // No space is put before "where", so Query must end in white space, and it must not have a
    // WHERE clause of its own.
    if (!condizione.isEmpty())
        sql += QStringLiteral("where ") + condizione;
    const QString ordine = Ordinamento.trimmed();
    // The sort is looked up among the known fields and the list's own spelling goes into the SQL,
    // not the text of Ordinamento. " Descrizione " thus sorts by descrizione if that field is
    // listed; a name not found leaves the query without an order.
    for (const QString &c : campi)
        if (c.compare(ordine, Qt::CaseInsensitive) == 0) {
            sql += QStringLiteral(" order by ") + c;
            break;
        }
    try {
        ui::WaitCursor attesa;
        Dbnomi->setQuery(MainDb::DbArchivio, sql, parametri);
    } catch (const std::exception &) {
        // A query that fails leaves an empty list in place of the previous rows.
        Dbnomi->setRecordset(db::Recordset());
    }
    // All columns are hidden first, then those in Colonne are shown, so fields that the query
    // reads only for searching or for the answer stay out of sight.
    for (int i = 0; i < Dbnomi->columnCount(); ++i)
        DbNominativi->setColumnHidden(i, true);
    for (const Colonna &c : m_.Colonne) {
        const int i = Dbnomi->fieldColumn(c.Campo);
        if (i < 0)
            continue;
        Dbnomi->setHeader(i, MainApi::Testo(c.Testo));
        DbNominativi->setColumnHidden(i, false);
        DbNominativi->setColumnWidth(i, ui::toPixels(c.Larghezza));
    }
    Generiche::ImpostaDesOrdinamento(MainApi::Testo(TestoOrdinamento()), this);
    MuoviRecord(QStringLiteral("P"));
}

// Moves the current record: "P" first, "I" previous, "A" next, "U" last. The list is shown and
// focused again even when the move failed or there are no rows.
void ElencoCatalogo::MuoviRecord(const QString &Direzione)
{
    db::Recordset rs = Dbnomi->recordset();
    if (!rs.isNothing()) {
        try {
            if (Direzione == QLatin1String("A"))
                rs.MoveNext();
            else if (Direzione == QLatin1String("I"))
                rs.MovePrevious();
            else if (Direzione == QLatin1String("P"))
                rs.MoveFirst();
            else if (Direzione == QLatin1String("U"))
                rs.MoveLast();
        } catch (const std::exception &) {
            // A move past either end is no failure: the checks below bring the cursor back.
        }
        try {
            // A step past the end leaves the cursor on no row. On the last of five rows "A"
            // reaches the end and MovePrevious returns to the fifth; "I" on the first row is
            // undone by MoveNext in the same way.
            if (rs.EOF_())
                rs.MovePrevious();
            else if (rs.BOF())
                rs.MoveNext();
        } catch (const std::exception &) {
            // An empty list has no row to come back to.
        }
    }
    mostraCorrente();
    DbNominativi->setFocus();
}

void ElencoCatalogo::mostraCorrente()
{
    const int riga = RigaCorrente();
    if (riga < 0) {
        DbNominativi->clearSelection();
        return;
    }
    int colonna = 0;
    // The grid's current cell must lie in a visible column, so the leading hidden ones are
    // skipped. The search stops at the last column even if that one is hidden.
    while (colonna < Dbnomi->columnCount() - 1 && DbNominativi->isColumnHidden(colonna))
        ++colonna;
    DbNominativi->setCurrentIndex(Dbnomi->index(riga, colonna));
    Generiche::SelezionaRigaGriglia(this);
}

// Gives -1 when there is no recordset, when the cursor stands on no row, or when asking fails.
// Callers need only test for a negative number.
int ElencoCatalogo::RigaCorrente() const
{
    try {
        const db::Recordset rs = Dbnomi->recordset();
        if (rs.isNothing() || rs.BOF() || rs.EOF_())
            return -1;
        return Dbnomi->currentRow();
    } catch (const std::exception &) {
        return -1;
    }
}

// An invalid value means that there is no current row or that the field could not be read.
QVariant ElencoCatalogo::Campo(const QString &nome) const
{
    if (RigaCorrente() < 0)
        return {};
    try {
        return Dbnomi->recordset().value(nome);
    } catch (const std::exception &) {
        return {};
    }
}

// Reads the list again and settles on a row number, kept within the rows: with five rows, -1
// becomes 0 and 9 becomes 4. A failed reading is logged and the positioning still goes on.
void ElencoCatalogo::Rileggi(int riga)
{
    try {
        Dbnomi->requery();
    } catch (const std::exception &e) {
        Errori::Registra(lcCatalogo(), e, QStringLiteral("reading the list again"));
    }
    Dbnomi->setCurrentRow(qBound(0, riga, Dbnomi->rowCount() - 1));
    mostraCorrente();
}

// Reads the list again and looks for the row whose fields equal the key, since its number may have
// changed. The search walks the current record down from the top and stops on the first match.
// With no match, or after an error, Rileggi(0) reads once more and goes to the first row.
void ElencoCatalogo::RileggiSu(const QStringList &campi, const QVariantList &chiave)
{
    try {
        Dbnomi->requery();
        for (int r = 0; r < Dbnomi->rowCount(); ++r) {
            Dbnomi->setCurrentRow(r);
            bool uguale = true;
            // Both sides are compared as text, so a numeric key matches whatever number type each
            // side holds it in.
            for (int i = 0; i < campi.size(); ++i)
                uguale = uguale && Dbnomi->recordset().value(campi[i]).toString() ==
                                       chiave.value(i).toString();
            if (uguale) {
                mostraCorrente();
                return;
            }
        }
    } catch (const std::exception &e) {
        Errori::Registra(lcCatalogo(), e, QStringLiteral("finding the current row again"));
    }
    Rileggi(0);
}

// Runs an edit dialog and brings the list up to date. With pronto false the dialog is not shown,
// but the list is still read again, so a row found missing on opening disappears from it. After
// "A" the list goes to the first row; otherwise it looks for the edited row by its key.
void ElencoCatalogo::ModificaConDialogo(ui::Form *dialogo, bool pronto, const QString &Fase,
                                        const QStringList &campi, const QVariantList &chiave)
{
    // A dialog that unloads itself while it is shown modally may be deleted by the modal loop
    // before Show returns: it is reached afterwards only while it still exists.
    const QPointer<ui::Form> guardia(dialogo);
    if (pronto)
        dialogo->Show(ui::vbModal);
    if (guardia && guardia->isLoaded())
        guardia->Unload();
    if (Fase == QLatin1String("A"))
        Rileggi(0);
    else
        RileggiSu(campi, chiave);
}

void ElencoCatalogo::Trova()
{
    FrmOpzRicerca *opzioni = ui::Forms::instance<FrmOpzRicerca>();
    for (const Ricerca &r : m_.Ricerche)
        opzioni->CmbRicerca->addItem(MainApi::Testo(r.Testo));
    opzioni->CmbRicerca->setCurrentIndex(0);
    opzioni->Show(ui::vbModal);
    const bool ok = opzioni->LastCommand == QLatin1String("OK");
    // The choices were added in the order of Ricerche, so the index of the combo box is also the
    // index of the search. The answers are copied before Unload, after which the form is no longer
    // to be read.
    const int tipo = qMax(0, opzioni->CmbRicerca->currentIndex());
    const QString testo = opzioni->TxtRicerca->text().trimmed();
    opzioni->Unload();
    // The second test also covers a list with no searches, where tipo is 0 and the size is 0.
    if (!ok || tipo >= m_.Ricerche.size()) {
        update();
        return;
    }
    const Ricerca &r = m_.Ricerche[tipo];
    if (!r.Numerica) {
        WhereClause = {Condizione{r.Campo, Condizione::IniziaCon, testo}};
    } else {
        // Text that is not a number gets a message and leaves WhereClause alone, so the list is
        // loaded with the filter it had.
        bool numero = false;
        const double valore = testo.toDouble(&numero);
        if (numero)
            WhereClause = {Condizione{r.Campo, Condizione::AlmenoNumero, valore}};
        else
            ui::MsgBox(MainApi::Testo(211), ui::vbOKOnly, ui::ProductName);
    }
    AttivaForm();
}

void ElencoCatalogo::DbNominativi_HeadClick(int ColIndex)
{
    if (m_.OrdinaPerColonna.isEmpty())
        return;
    // Columns beyond the end of the list share its last entry: with two entries, a click on column
    // 3 uses entry 1. An empty entry keeps the present sort, though the list is still loaded
    // again.
    const QString ordine = m_.OrdinaPerColonna[qMin(ColIndex, m_.OrdinaPerColonna.size() - 1)];
    if (!ordine.isEmpty())
        Ordinamento = ordine;
    AttivaForm();
}

void ElencoCatalogo::CmdOk_Click()
{
    // The window that asked may have been closed meanwhile, so it is used only while it is still
    // loaded and only if it can take a choice.
    auto *chi = FormProvenienza && ui::Forms::isLoaded(FormProvenienza)
                    ? dynamic_cast<RitornoScelta *>(FormProvenienza)
                    : nullptr;
    if (chi) {
        // With no current row the window still gets its answer, made of an empty text and an
        // invalid code. The answer is read before Unload, while the list is there, and an error in
        // Ritorno is logged so that this window closes all the same.
        const bool riga = RigaCorrente() >= 0;
        const QString testo = riga ? Campo(m_.CampoRisposta).toString() : QString();
        try {
            chi->Ritorno(testo, m_.ParolaRisposta, riga ? CodiceRisposta() : QVariant());
        } catch (const std::exception &e) {
            Errori::Registra(lcCatalogo(), e,
                             QStringLiteral("handing the choice back to its window"));
        }
    }
    Unload();
}

void ElencoCatalogo::CmdAnnulla_Click()
{
    Unload();
}

// Deletes one row after making sure nothing uses it: each Verifica is a query that forbids the
// deletion when it gives a row. The checks run once before the question, to spare the user a
// pointless one, and again inside the transaction, because the archive may change while the
// question waits.
void ElencoCatalogo::CancellaRiga(const QList<Verifica> &verifiche, int icona,
                                  const QString &sqlCancella, const QVariantList &chiave,
                                  int testoFallito, bool catalogo)
{
    auto mostraErrore = [testoFallito](const QString &descrizione) {
        ui::MsgBox(MainApi::Testo(testoFallito), ui::vbOKOnly, ui::ProductName);
        ui::MsgBox(descrizione, ui::vbOKOnly, ui::ProductName);
    };
    auto esiste = [](const Verifica &v) {
        // Lavoro sends the check to the work database instead of the archive.
        return v.Lavoro ? Catalogo::Esiste(MainDb::DbAppoggio, v.Sql, v.Parametri)
                        : Catalogo::Esiste(v.Sql, v.Parametri);
    };
    auto rifiuta = [this](const Verifica &v) {
        ui::MsgBox(MainApi::Testo(v.Testo), ui::vbInformation, ui::ProductName);
        if (v.Indietro)
            MuoviRecord(QStringLiteral("I"));
    };
    try {
        for (const Verifica &v : verifiche)
            if (esiste(v)) {
                rifiuta(v);
                return;
            }
    } catch (const std::exception &e) {
        mostraErrore(db::errorInfo(e).description);
        return;
    }
    // The row number is taken now, as the place to return to after the deletion.
    const int riga = RigaCorrente();
    if (ui::MsgBox(MainApi::Testo(675), ui::vbYesNo + icona, ui::ProductName) != ui::vbYes) {
        MuoviRecord(QStringLiteral("I"));
        return;
    }
    const Verifica *rifiuto = nullptr;
    bool sparita = false;
    db::ErrorInfo errore;
    const Catalogo::Esito esito = Catalogo::InTransazione(
        [&] {
            // Cleared on each run, since a retry after a lock starts the steps again and must not
            // inherit an earlier refusal.
            rifiuto = nullptr;
            for (const Verifica &v : verifiche)
                if (esiste(v)) {
                    rifiuto = &v;
                    return false;
                }
            // No row deleted means that it was already gone; the steps then refuse, and text 503
            // is shown below.
            sparita = Catalogo::Esegui(sqlCancella, chiave) == 0;
            return !sparita;
        },
        &errore);
    if (esito == Catalogo::Esito::Errore) {
        mostraErrore(errore.description);
    } else if (sparita) {
        mostraErrore(MainApi::Testo(503));
    } else if (rifiuto) {
        rifiuta(*rifiuto);
    } else {
        if (catalogo)
            Catalogo::CatalogoCambiato();
        // Goes to the row above the deleted one: deleting row 4 leads to row 3, and deleting row 0
        // asks for -1, which Rileggi turns into 0.
        Rileggi(riga - 1);
    }
}
