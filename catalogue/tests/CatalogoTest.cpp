// The catalogue windows driven through their controls on a real archive: lists, searches and
// sorts, pickers answering their caller, the edit dialogs and the delete command with their
// refusals, another program working on the same rows, subfolders and bookmarks.
#include "catalogue/FrmAutori.h"
#include "catalogue/FrmBookMark.h"
#include "catalogue/FrmCartelle.h"
#include "catalogue/FrmDevice.h"
#include "catalogue/FrmOpzRicerca.h"
#include "catalogue/FrmSCartella.h"
#include "catalogue/FrmTipoDoc.h"
#include "catalogue/FrmgsAutori.h"
#include "catalogue/FrmgsCartella.h"
#include "catalogue/FrmgsTipoDoc.h"
#include "common/Termini.h"
#include "database/tests/ArchivioFixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <functional>

namespace
{

using archivio_test::Archivio;
using velmora::test::script;

// A window that opens pickers and records their answers.
class Ricevente : public ui::Form, public RitornoScelta
{
public:
    Ricevente() : ui::Form(ui::FormKind::Dialog) {}
    // Each answer is kept as one list of text, kind word and code, so a test can compare it whole,
    // for instance with {"Dischi", "DEVICE", 7}, and can count the answers to prove that none
    // came.
    void Ritorno(const QString &Testo, const QString &Argomento, const QVariant &Codice) override
    {
        risposte << QVariantList{Testo, Argomento, Codice};
    }
    QList<QVariantList> risposte;
};

// Fixture for the catalogue tests. GoogleTest runs SetUp before each of them; the static helpers
// then write rows straight into MainDb::DbArchivio, open a list window and read back its grid, so
// that a test checks both the screen and the tables.
class Cataloghi : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
    }

    static void esegui(const QString &sql, const QVariantList &p = {})
    {
        // With dbFailOnError a statement that fails is raised as an error, so a test cannot go on
        // with a row that was never stored.
        MainDb::DbArchivio.Execute(sql, p, db::dbFailOnError);
    }
    static void autore(int codice, const QString &nome)
    {
        esegui(QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) VALUES (?, ?)"),
               {codice, nome});
    }
    static void cartella(const QString &codice, const QString &tipo, const QString &nome)
    {
        esegui(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, ?, ?)"),
               {codice, tipo, nome});
    }
    // A document row bearing the given catalogue entries.
    static void documento(int codice, const QString &cdprop, const QString &tipo, int autore = 0,
                          int tipoDoc = 0, int sotto = 0, const QString &titolo = "Lettera")
    {
        // The zeros left by default point at the rows with code 0 that the archive already holds
        // for authors and types, so a test names only the entry it is about. The unit is fixed at
        // 1.
        esegui(QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, cdautore, "
                              "tipodocumento, sottocartella, titolo, cdunita) VALUES (?, ?, ?, ?, "
                              "?, ?, ?, 1)"),
               {codice, cdprop, tipo, autore, tipoDoc, sotto, titolo});
    }

    template <class T> static T *elenco(const QString &ordine)
    {
        T *f = ui::Forms::instance<T>();
        // The order is set before AttivaForm, which is the call that fills the list. WhereClause
        // is not touched here, so a test that has filtered the same window must clear the filter
        // itself.
        f->Ordinamento = ordine;
        f->AttivaForm();
        return f;
    }
    // The values of a field down the grid.
    static QStringList colonna(const ElencoCatalogo *f, const QString &campo)
    {
        // The cast is unchecked: the grid's model has to be a db::RecordsetModel. Values are read
        // from the model by field name, so the result does not depend on which columns the grid
        // hides or where they stand.
        auto *m = static_cast<db::RecordsetModel *>(f->DbNominativi->model());
        QStringList valori;
        for (int r = 0; r < m->rowCount(); ++r)
            valori << m->data(m->index(r, m->fieldColumn(campo))).toString();
        return valori;
    }
    static int colonneVisibili(const ElencoCatalogo *f)
    {
        int n = 0;
        for (int c = 0; c < f->DbNominativi->model()->columnCount(); ++c)
            n += f->DbNominativi->isColumnHidden(c) ? 0 : 1;
        return n;
    }
    // Makes the row whose field holds `valore` current, paging from the first.
    static void vaiA(ElencoCatalogo *f, const QString &campo, const QVariant &valore)
    {
        // "P" goes to the first row and "A" one row on. The values are compared as text, so the
        // number 7 matches "7". A value that is not in the list ends the loop after 100 steps and
        // fails the assertion, but a failed ASSERT leaves only this helper: the calling test goes
        // on.
        f->MuoviRecord(QStringLiteral("P"));
        for (int i = 0; i < 100 && f->Campo(campo).toString() != valore.toString(); ++i)
            f->MuoviRecord(QStringLiteral("A"));
        ASSERT_EQ(f->Campo(campo).toString(), valore.toString());
    }
    // A search through FrmOpzRicerca: kind, text, OK (or Esci when `ok` is false); `messaggio`:
    // a message box follows.
    static void cerca(ElencoCatalogo *f, int tipo, const QString &testo, bool ok = true,
                      bool messaggio = false)
    {
        // The answer is queued before the click because the dialog is modal: the click returns
        // only once the dialog has closed. `tipo` is the index in the combo box; the tests use 0
        // for the name search and 1 for the code search.
        script().answerModal(QStringLiteral("FrmOpzRicerca"), [=](ui::FormBase &d) {
            auto &r = static_cast<FrmOpzRicerca &>(d);
            r.CmbRicerca->setCurrentIndex(tipo);
            r.TxtRicerca->setText(testo);
            (ok ? r.CmdOk : r.CmdAnnulla)->click();
        });
        // Queued after the dialog's answer, in the order in which the two appear.
        if (messaggio)
            script().answerMsgBox(ui::vbOK);
        f->CmdTrova->click();
    }
    static QString testo(int id) { return MainApi::Testo(id); }
    static QString mostrato(int dalFondo = 0)
    {
        const auto &s = script().shown();
        // Counts back from the newest entry: with three shown, 0 gives index 2 and 1 gives index
        // 1. When fewer were shown the result is an empty string, so a comparison fails instead of
        // reading outside the list.
        return s.size() > dalFondo ? s.at(s.size() - 1 - dalFondo).text : QString();
    }
};

TEST_F(Cataloghi, AListPagesSearchesAndSortsKeepingItsFilterAndOrder)
{
    // "o'Neil" is chosen for its quote and its small initial: it would break a query pasted
    // together from text, and it shows whether sorting and searching ignore case.
    const std::pair<int, const char *> autori[] = {
        {5, "Bianchi"}, {12, "o'Neil"}, {20, "Olivetti"}, {30, "Rossi"}};
    for (const auto &[codice, nome] : autori)
        autore(codice, QString::fromUtf8(nome));
    FrmAutori *f = elenco<FrmAutori>(QStringLiteral("cdautore"));
    // Five rows for four inserted authors, because the archive brings its own author 0. The codes
    // sort as numbers; as text, "12" and "20" would come before "5".
    EXPECT_EQ(colonna(f, "cdautore"), (QStringList{"0", "5", "12", "20", "30"}));
    EXPECT_EQ(f->PnlDesOrdinamento->text(), testo(462));
    EXPECT_EQ(colonneVisibili(f), 2);

    // Paging never leaves either end.
    f->CmdIndietro->click();
    EXPECT_EQ(f->Campo("cdautore").toInt(), 0);
    f->CmdUltimo->click();
    // Next on the last row must stay there: of five rows the current one is still index 4.
    f->CmdAvanti->click();
    EXPECT_EQ(f->Campo("cdautore").toInt(), 30);
    EXPECT_EQ(f->DbNominativi->currentIndex().row(), 4);

    // The code search: at least the number; a header click sorts and keeps the filter.
    cerca(f, 1, QStringLiteral("12"));
    EXPECT_EQ(colonna(f, "cdautore"), (QStringList{"12", "20", "30"}));
    // Column 0 sorts by name without regard to case. A plain comparison of character codes would
    // put the capitals first and give Olivetti, Rossi, o'Neil. Bianchi, code 5, is still missing,
    // which shows that the search for 12 and up survived the new sort.
    f->DbNominativi_HeadClick(0);
    EXPECT_EQ(colonna(f, "descrizione"), (QStringList{"o'Neil", "Olivetti", "Rossi"}));
    EXPECT_EQ(f->PnlDesOrdinamento->text(), testo(463));

    // A code that is no number: text 211, the filter stays.
    cerca(f, 1, QStringLiteral("ab"), true, true);
    EXPECT_EQ(mostrato(), testo(211));
    EXPECT_EQ(colonna(f, "cdautore"), (QStringList{"12", "20", "30"}));

    // A name search with a quote and a pattern character; the order stays.
    cerca(f, 0, QStringLiteral(" O'"));
    EXPECT_EQ(colonna(f, "descrizione"), (QStringList{"o'Neil"}));
    // "%" has to match only itself. Taken as a pattern character it would list every author, so
    // the empty grid is the proof.
    cerca(f, 0, QStringLiteral("%"));
    EXPECT_TRUE(colonna(f, "descrizione").isEmpty());
    // A search left with CmdAnnulla changes nothing: the list stays as empty as the "%" search
    // left it.
    cerca(f, 0, QStringLiteral("x"), false);
    EXPECT_TRUE(colonna(f, "descrizione").isEmpty());
    // An empty text brings every row back, Bianchi included, whose code 5 the earlier code search
    // shut out. A new search thus replaces the former filter instead of adding to it, while the
    // order by name remains.
    cerca(f, 0, QString());
    EXPECT_EQ(colonna(f, "descrizione"),
              (QStringList{"Bianchi", "DEFAULT", "o'Neil", "Olivetti", "Rossi"}));
}

TEST_F(Cataloghi, ThePictureButtonsOfEveryListTellWhatTheyDoInTheProgramsLanguage)
{
    // Functions rather than windows, because each list has to be opened again after the language
    // has changed.
    const QList<std::function<ElencoCatalogo *()>> elenchi = {
        [] { return elenco<FrmCartelle>(QStringLiteral("descrizione")); },
        [] { return elenco<FrmAutori>(QStringLiteral("descrizione")); },
        [] { return elenco<FrmTipoDoc>(QStringLiteral("descrizione")); },
        [] { return elenco<FrmDevice>(QStringLiteral("descrizione")); },
    };
    // BaseLingua selects the language of the texts: text 812 is "Primo" with 0 and "First" with
    // 5000.
    for (int lingua : {0, 5000}) {
        MainApi::BaseLingua = lingua;
        for (const auto &apri : elenchi) {
            ElencoCatalogo *f = apri();
            const std::pair<QPushButton *, int> pulsanti[] = {{f->CmdPrimo, 812},
                                                              {f->CmdIndietro, 813},
                                                              {f->CmdTrova, 206},
                                                              {f->CmdAvanti, 815},
                                                              {f->CmdUltimo, 816}};
            for (const auto &[pulsante, id] : pulsanti) {
                // Two languages, four lists and five buttons make 40 checks through the same
                // lines, so a failure names the window and the button.
                const std::string dove =
                    (f->Name() + QLatin1Char(' ') + pulsante->objectName()).toStdString();
                EXPECT_TRUE(pulsante->text().isEmpty()) << dove;
                EXPECT_FALSE(pulsante->icon().isNull()) << dove;
                EXPECT_EQ(pulsante->toolTip(), testo(id)) << dove;
                EXPECT_EQ(pulsante->accessibleName(), testo(id)) << dove;
            }
            // Unloaded so that the next language's round does not meet a window whose tips were
            // set in the former one.
            f->Unload();
        }
    }
    EXPECT_EQ(testo(812), QStringLiteral("First"));
    // The language is a global value, put back to 0 once the English text has been checked.
    MainApi::BaseLingua = 0;
    EXPECT_EQ(testo(812), QStringLiteral("Primo"));
}

TEST_F(Cataloghi, PickersAnswerTheirCallerAndTheMenuWindowAnswersNobody)
{
    // Two units whose descriptions begin differently, so that a filter on "Nessuno" finds neither
    // and the sort has rows to put in order.
    esegui(QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, descrizione, tipo, "
                          "provenienza) VALUES (7, '/media/DISC1', 'DISC1', 'Dischi', 'CD', "
                          "'A'), (8, '/', ' ', 'Archivio', 'FI', 'A')"));
    auto *chi = ui::Forms::create<Ricevente>();

    FrmDevice *d = ui::Forms::create<FrmDevice>();
    // FormProvenienza is what makes the list a picker: OK sends the current row to this window's
    // Ritorno. The menu case further down leaves it unset.
    d->FormProvenienza = chi;
    d->Ordinamento = QStringLiteral("descrizione");
    d->AttivaForm();
    // Queried again and again, the list keeps its four columns.
    d->DbNominativi_HeadClick(1);
    EXPECT_EQ(d->PnlDesOrdinamento->text(), testo(656));
    d->DbNominativi_HeadClick(3);
    EXPECT_EQ(colonneVisibili(d), 4);
    vaiA(d, "cdunita", 7);
    d->CmdOk->click();
    ASSERT_EQ(chi->risposte.size(), 1);
    EXPECT_EQ(chi->risposte[0], (QVariantList{"Dischi", "DEVICE", 7}));
    EXPECT_FALSE(d->isLoaded());

    // An empty list answers an empty text and the kind word alone.
    d = ui::Forms::create<FrmDevice>();
    d->FormProvenienza = chi;
    d->WhereClause = Generiche::FiltroIniziaCon(QStringLiteral("descrizione"), "Nessuno");
    d->AttivaForm();
    d->CmdOk->click();
    ASSERT_EQ(chi->risposte.size(), 2);
    // The code is an invalid QVariant and not 0, since 0 is a real code in some catalogues and the
    // caller must be able to tell the two apart.
    EXPECT_EQ(chi->risposte[1], (QVariantList{"", "DEVICE", QVariant()}));

    // A field the window does not know never reaches the query: nothing is listed.
    FrmTipoDoc *t = ui::Forms::instance<FrmTipoDoc>();
    // The field name carries a piece of SQL. If it were put into the query, "1=1 OR" would let
    // every type through, so an empty list shows that the condition was not used as text.
    t->WhereClause = {Condizione{"1=1 OR descrizione", Condizione::Uguale, 1}};
    t->AttivaForm();
    EXPECT_TRUE(colonna(t, "shdescrizione").isEmpty());
    // From the menu: by code, three columns; OK closes and answers nobody.
    t->WhereClause.clear();
    // The window is the same instance as before, which is why the filter is cleared first; the
    // order is then set before the list is filled again.
    t->Ordinamento = QStringLiteral("tipodocumento");
    t->AttivaForm();
    EXPECT_EQ(t->PnlDesOrdinamento->text(), testo(655));
    EXPECT_EQ(colonneVisibili(t), 3);
    t->CmdOk->click();
    EXPECT_FALSE(t->isLoaded());
    // Still the two answers of the device pickers: closing the menu window added none.
    EXPECT_EQ(chi->risposte.size(), 2);
}

TEST_F(Cataloghi, FoldersAreAddedChangedAndDeletedAndTheFixedAndUsedOnesRefused)
{
    FrmCartelle *f = elenco<FrmCartelle>(QStringLiteral("cdprop"));
    // Adds one folder through the dialog. An empty `codice` leaves the numbering to the counter;
    // `resta` says that the save is expected to fail, which means the dialog stays open and one
    // message follows.
    auto aggiungi = [&](const QString &nome, const QString &codice, bool resta = false) {
        // The dialog comes first, then (on a refusal) its message.
        script().answerModal(QStringLiteral("FrmgsCartella"), [=](ui::FormBase &d) {
            auto &g = static_cast<FrmgsCartella &>(d);
            EXPECT_EQ(g.Caption(), testo(438));
            if (!codice.isEmpty()) {
                // The button comes before the text: its click enables the code box and clears it,
                // so a code set earlier would be lost.
                g.CmdManAut->click();
                g.TxtCodice->setText(codice);
            }
            g.TxtRagSoc->setText(nome);
            g.CmdOk->click();
            // A failed save keeps the dialog open with what was typed.
            EXPECT_EQ(g.isLoaded(), resta);
            if (resta) {
                EXPECT_EQ(g.TxtRagSoc->text(), nome);
                // The refused dialog is still modal; it has to be closed here or the click on
                // CmdAggiungi would not return.
                g.CmdEsci->click();
            }
        });
        if (resta)
            script().answerMsgBox(ui::vbOK);
        f->CmdAggiungi->click();
    };
    // The counter gives this folder code 1 with tipo "F". The next one is typed as 1 and gets tipo
    // "M", so the two share cdprop without clashing. The third differs from the first only in case
    // and is refused as a duplicate.
    aggiungi(QStringLiteral("Fatture"), QString());
    aggiungi(QStringLiteral("Contratti"), QStringLiteral("1"));
    aggiungi(QStringLiteral("fatture"), QString(), true);
    EXPECT_EQ(mostrato(), testo(141));
    // A typed code left blank is refused with the engine's error; nothing is stored.
    aggiungi(QStringLiteral("Senza codice"), QStringLiteral("   "), true);
    // The message is the engine's text for a required field followed by its error number, the same
    // error that chiaveNuova raises for a blank typed code.
    EXPECT_EQ(mostrato(), db::errorText(db::err::RequiredField, QStringLiteral("cdprop")) +
                              QStringLiteral(" 3314"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Senza codice'"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE cdprop = '1' AND tipo = 'F' AND "
                    "descrizione = 'Fatture'"),
              1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE cdprop = '1' AND tipo = 'M'"), 1);
    // After adding, the list starts again from its first row.
    EXPECT_EQ(colonna(f, "cdprop"), (QStringList{"0", "1", "1"}));
    EXPECT_EQ(f->DbNominativi->currentIndex().row(), 0);

    // The DEFAULT folder is neither changed nor deleted.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    f->CmdVaria->click();
    EXPECT_EQ(mostrato(), testo(367));
    f->CmdCancella->click();
    EXPECT_EQ(mostrato(), testo(348));

    // A folder with subfolders, then with documents only, is refused.
    MainDb::NuovaSottoCartella(QStringLiteral("2024"), QStringLiteral("F"), QStringLiteral("1"),
                               true);
    // The subfolder hangs on folder F/1 and the document on M/1. The codes are equal and only tipo
    // differs, so each refusal below, 277 for subfolders and 275 for documents, also proves that
    // the check looks at both parts of the key.
    documento(100, QStringLiteral("1"), QStringLiteral("M"));
    vaiA(f, "descrizione", "Fatture");
    script().answerMsgBox(ui::vbOK);
    f->CmdCancella->click();
    EXPECT_EQ(mostrato(), testo(277));
    vaiA(f, "descrizione", "Contratti");
    script().answerMsgBox(ui::vbOK);
    f->CmdCancella->click();
    EXPECT_EQ(mostrato(), testo(275));

    // A free folder: No keeps it; Yes deletes it and the row before becomes current.
    esegui(QStringLiteral("DELETE FROM TSottoCartella"));
    // With the subfolders gone nothing uses Fatture any more, since document 100 belongs to the
    // typed folder with the same code.
    vaiA(f, "descrizione", "Fatture");
    script().answerMsgBox(ui::vbNo);
    f->CmdCancella->click();
    EXPECT_EQ(script().last().buttons, ui::vbYesNo + ui::vbQuestion);
    // Fatture is looked up again because answering No moves the current row to the one before it.
    vaiA(f, "descrizione", "Fatture");
    // The names are noted before the delete because two folders share code 1 and the sort by
    // cdprop alone does not settle which comes first. The row expected to become current is worked
    // out from this list: with DEFAULT, Fatture, Contratti it is DEFAULT, with the last two
    // swapped it is Contratti.
    const QStringList prima = colonna(f, "descrizione");
    script().answerMsgBox(ui::vbYes);
    f->CmdCancella->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE tipo = 'F' AND cdprop = '1'"), 0);
    EXPECT_EQ(colonna(f, "descrizione"), (QStringList{"DEFAULT", "Contratti"}));
    EXPECT_EQ(f->Campo("descrizione").toString(), prima.at(prima.indexOf("Fatture") - 1));
}

TEST_F(Cataloghi, ARenameReachesTheKeywordIndexAndTheAuthorDialogSaysWhyItRefuses)
{
    // The archive indexes catalogue names.
    Generiche::IndicizzaChiavi = true;
    autore(7, QStringLiteral("Mario Verdi"));
    autore(8, QStringLiteral("Bianchi"));
    documento(100, QStringLiteral("0"), QStringLiteral("F"), 7);
    // The document is indexed under the old name beforehand, so that the rename has links to
    // remove as well as links to add.
    ASSERT_TRUE(MainDb::IndicizzaTesto(100, QStringLiteral("Mario Verdi"), QStringLiteral("T"),
                                       false, false));
    FrmAutori *f = elenco<FrmAutori>(QStringLiteral("descrizione"));
    vaiA(f, "cdautore", 7);
    // Renames author 7 through the dialog; `resta` tells whether the save is expected to be
    // refused, in which case a message follows and the dialog must be closed by hand.
    auto varia = [&](const QString &nome, bool resta) {
        script().answerModal(QStringLiteral("FrmgsAutori"), [=](ui::FormBase &d) {
            auto &g = static_cast<FrmgsAutori &>(d);
            EXPECT_EQ(g.TxtCodice->text(), QStringLiteral("7"));
            g.TxtAutore->setText(nome);
            g.CmdOk->click();
            EXPECT_EQ(g.isLoaded(), resta);
            if (resta)
                g.CmdEsci->click();
        });
        if (resta)
            script().answerMsgBox(ui::vbOK);
        f->CmdVaria->click();
    };
    // No name, or three characters or fewer: a message says which, the boxes come back, nothing
    // is stored.
    for (const auto &[nome, messaggio] :
         {std::pair{"", 327}, std::pair{"   ", 327}, std::pair{"Ugo", 396}}) {
        SCOPED_TRACE(nome);
        script().answerModal(QStringLiteral("FrmgsAutori"), [nome](ui::FormBase &d) {
            auto &g = static_cast<FrmgsAutori &>(d);
            // "Ugo" sits on the limit: three characters are still too few and bring text 396,
            // while an empty name and one of blanks alone both bring 327.
            g.TxtAutore->setText(QString::fromLatin1(nome));
            g.CmdOk->click();
            // After such a refusal the box shows the stored name again, not the one that was
            // typed.
            EXPECT_EQ(g.TxtAutore->text(), QStringLiteral("Mario Verdi"));
            g.CmdEsci->click();
        });
        script().answerMsgBox(ui::vbOK);
        f->CmdVaria->click();
        EXPECT_EQ(mostrato(), testo(messaggio));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TAutori WHERE descrizione = 'Mario Verdi'"), 1);
    }
    // A duplicate: text 141, the dialog stays open.
    varia(QStringLiteral("bianchi"), true);
    EXPECT_EQ(mostrato(), testo(141));

    // Words are indexed in a shortened form: Mario as MARI, Giulia as GIULI, Verdi as VERD.
    // Checking MARI before the rename makes its absence afterwards mean something. VERD must
    // survive, since Verdi is part of both names.
    ASSERT_TRUE(collegata(QStringLiteral("MARI"), 100));
    varia(QStringLiteral("Giulia Verdi"), false);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TAutori WHERE descrizione = 'Giulia Verdi'"), 1);
    EXPECT_TRUE(collegata(QStringLiteral("GIULI"), 100));
    EXPECT_TRUE(collegata(QStringLiteral("VERD"), 100));
    EXPECT_FALSE(collegata(QStringLiteral("MARI"), 100));
    // The changed row stays current and shows its new name.
    EXPECT_EQ(f->Campo("cdautore").toInt(), 7);
    EXPECT_EQ(f->Campo("descrizione").toString(), QStringLiteral("Giulia Verdi"));

    // Author 0 is fixed; an author that a document bears is not deleted.
    vaiA(f, "cdautore", 0);
    script().answerMsgBox(ui::vbOK);
    f->CmdVaria->click();
    EXPECT_EQ(mostrato(), testo(613));
    // After the refusal the row before it becomes current, as after a No.
    const QStringList codici = colonna(f, "cdautore");
    // Author 7 must not be first in the list, or there would be no row before it and the index
    // below would be -1.
    ASSERT_GT(codici.indexOf("7"), 0);
    vaiA(f, "cdautore", 7);
    script().answerMsgBox(ui::vbOK);
    f->CmdCancella->click();
    EXPECT_EQ(mostrato(), testo(196));
    EXPECT_EQ(f->Campo("cdautore").toString(), codici.at(codici.indexOf("7") - 1));
    EXPECT_EQ(f->DbNominativi->currentIndex().row(), codici.indexOf("7") - 1);
    // An author below a document's author code is asked without icon.
    autore(3, QStringLiteral("Neri"));
    // The author was inserted behind the window's back, so the list is filled again before the row
    // can be found.
    f->AttivaForm();
    vaiA(f, "cdautore", 3);
    script().answerMsgBox(ui::vbNo);
    f->CmdCancella->click();
    EXPECT_EQ(script().last().buttons, ui::vbYesNo);
}

TEST_F(Cataloghi, ARenamedNameIsFoundByKeywordOnlyWhenTheArchiveIndexesCatalogueNames)
{
    cartella(QStringLiteral("12"), QStringLiteral("F"), QStringLiteral("Fornitori"));
    autore(7, QStringLiteral("Mario Verdi"));
    esegui(QStringLiteral("INSERT INTO Ttipodoc (descrizione, tipodocumento, applicazione, "
                          "shdescrizione) VALUES ('Bolla', 1000, ' ', 'Bolla')"));
    // Each document bears exactly one of the three entries to be renamed, the folder, the author
    // or the type, and 0 for the others. A rename can therefore reach one document at most.
    documento(100, QStringLiteral("12"), QStringLiteral("F"));
    documento(101, QStringLiteral("0"), QStringLiteral("F"), 7);
    documento(102, QStringLiteral("0"), QStringLiteral("F"), 0, 1000);
    // Each list's change command on the row, its dialog given the new name and OK.
    auto rinomina = [](auto *f, const char *campo, const QVariant &codice, const QString &dialogo,
                       std::function<QLineEdit *(ui::FormBase &)> box, const QString &nome) {
        // The lambda is generic because the three list windows are of different classes; what it
        // needs from each is the row walk and the CmdVaria button. `box` picks the name box out of
        // the dialog in question.
        vaiA(f, QString::fromLatin1(campo), codice);
        script().answerModal(dialogo, [=](ui::FormBase &d) {
            box(d)->setText(nome);
            static_cast<DialogoCatalogo &>(d).CmdOk->click();
        });
        f->CmdVaria->click();
    };
    // One entry for each catalogue: how to rename its row, the query that reads the stored name
    // back, and the name used once indexing is on.
    const struct {
        const char *nome;
        std::function<void(const QString &)> rinomina;
        QString sqlNome;
        QString nuovo; // the name given with indexing on
    } casi[] = {
        {"folder",
         [&](const QString &n) {
             rinomina(
                 elenco<FrmCartelle>("cdprop"), "cdprop", "12", "FrmgsCartella",
                 [](ui::FormBase &d) { return static_cast<FrmgsCartella &>(d).TxtRagSoc; }, n);
         },
         "SELECT descrizione FROM Tnomi WHERE cdprop = '12'", "Kyoto"},
        {"author",
         [&](const QString &n) {
             rinomina(
                 elenco<FrmAutori>("descrizione"), "cdautore", 7, "FrmgsAutori",
                 [](ui::FormBase &d) { return static_cast<FrmgsAutori &>(d).TxtAutore; }, n);
         },
         "SELECT descrizione FROM TAutori WHERE cdautore = 7", "Osaka"},
        {"document type",
         [&](const QString &n) {
             rinomina(
                 elenco<FrmTipoDoc>("tipodocumento"), "tipodocumento", 1000, "FrmgsTipoDoc",
                 [](ui::FormBase &d) { return static_cast<FrmgsTipoDoc &>(d).TxtShDescrizione; },
                 n);
         },
         "SELECT shdescrizione FROM Ttipodoc WHERE tipodocumento = 1000", "Nagoya"},
    };
    // The documents a keyword search finds by the word: those linked to the word's index form.
    auto trovati = [](const QString &parola) {
        // Tparole holds the shortened form, so the word goes through EstraiTermini before it is
        // compared. DISTINCT counts a document once even if several links lead from it to the
        // word.
        return valore(
                   MainDb::DbArchivio,
                   QStringLiteral("SELECT COUNT(DISTINCT c.coddocumento) FROM Tcollegamenti AS c "
                                  "JOIN Tparole AS p ON p.codParola = c.codparola "
                                  "WHERE p.parola = ?"),
                   {Generiche::EstraiTermini(parola, 1)})
            .toInt();
    };
    // Off comes first, while the index holds no link to any of the new names. A count of 0 then
    // shows that the rename itself wrote none.
    for (const bool indicizza : {false, true}) {
        Generiche::IndicizzaChiavi = indicizza;
        for (const auto &k : casi) {
            SCOPED_TRACE(std::string(k.nome) + (indicizza ? ", indexed" : ", not indexed"));
            // With indexing on, each entry gets a name of its own. A shared name would link
            // documents 100, 101 and 102 to the same word, and the count would grow to 3 instead
            // of staying at 1.
            const QString nome = indicizza ? k.nuovo : QStringLiteral("Zanzibar");
            k.rinomina(nome);
            script().verify();
            // The name itself is stored in both rounds; the setting affects only the keyword
            // links.
            EXPECT_EQ(valore(MainDb::DbArchivio, k.sqlNome).toString(), nome);
            EXPECT_EQ(trovati(nome), indicizza ? 1 : 0);
        }
    }
}

TEST_F(Cataloghi, TypesAreAddedOneAfterAnotherFromCodeOneThousand)
{
    FrmTipoDoc *f = elenco<FrmTipoDoc>(QStringLiteral("tipodocumento"));
    // One answer covers both types, because OK does not close the dialog when adding; CmdEsci ends
    // the modal loop at last.
    script().answerModal(QStringLiteral("FrmgsTipoDoc"), [](ui::FormBase &d) {
        auto &g = static_cast<FrmgsTipoDoc &>(d);
        for (const char *nome : {"Fattura", "Ricevuta"}) {
            g.TxtShDescrizione->setText(QString::fromLatin1(nome));
            g.TxtApplicazione->setText(QStringLiteral("pdf"));
            g.CmdOk->click();
            EXPECT_TRUE(g.isLoaded());
            // Emptied boxes show that the dialog is ready for the next type and will not store the
            // last one again.
            EXPECT_TRUE(g.TxtShDescrizione->text().isEmpty());
        }
        g.CmdEsci->click();
    });
    f->CmdAggiungi->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Ttipodoc WHERE tipodocumento >= 1000"), 2);
    // The first type added takes code 1000, the lowest the counter gives; together with the count
    // above, nothing else stands at 1000 or higher.
    EXPECT_EQ(conta("SELECT tipodocumento FROM Ttipodoc WHERE shdescrizione = 'Fattura'"), 1000);
    // Types below 1000 are fixed.
    vaiA(f, "tipodocumento", 0);
    // Two answers, one for the refused change and one for the refused delete, each of which has
    // its own text.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    f->CmdVaria->click();
    EXPECT_EQ(mostrato(), testo(614));
    f->CmdCancella->click();
    EXPECT_EQ(mostrato(), testo(588));
}

TEST_F(Cataloghi, AnotherProgramsRenameWhileTheDialogIsOpenIsReportedAndKept)
{
    cartella(QStringLiteral("12"), QStringLiteral("F"), QStringLiteral("Fatture"));
    // A second workspace with its own connection to the same archive plays the other program.
    db::Workspace altro = db::DBEngine::CreateWorkspace();
    db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);

    FrmgsCartella *g = ui::Forms::instance<FrmgsCartella>();
    // The dialog is loaded through Azione directly and not shown as a modal window, which leaves
    // the test free to change the row between the reading of it and OK.
    ASSERT_TRUE(g->Azione(QStringLiteral("V"), QStringLiteral("12"), QStringLiteral("Fatture"),
                          QStringLiteral("F")));
    g->TxtRagSoc->setText(QStringLiteral("Fatture 2024"));
    // The other program does not wait: the open dialog holds no lock.
    d2.Execute(QStringLiteral("UPDATE Tnomi SET descrizione = 'Fatture attive' WHERE cdprop = "
                              "'12'"),
               db::dbFailOnError);
    script().answerMsgBox(ui::vbOK);
    g->CmdOk->click();
    // The save notices that the row no longer holds what the dialog had read. Nothing is stored,
    // and the box takes the other program's name in place of the user's.
    EXPECT_EQ(mostrato(), testo(501));
    EXPECT_TRUE(g->isLoaded());
    EXPECT_EQ(g->TxtRagSoc->text(), QStringLiteral("Fatture attive"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Fatture attive'"), 1);
    // Now that the dialog shows the row as it is, OK stores the user's name over it.
    g->TxtRagSoc->setText(QStringLiteral("Fatture 2024"));
    g->CmdOk->click();
    EXPECT_FALSE(g->isLoaded());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Fatture 2024'"), 1);

    // Removed by the other program: said so, the dialog closes.
    g = ui::Forms::instance<FrmgsCartella>();
    // OK unloaded the dialog, so the row is read again. The description passed is empty because
    // Azione does not use it; the key alone finds the row.
    ASSERT_TRUE(
        g->Azione(QStringLiteral("V"), QStringLiteral("12"), QString(), QStringLiteral("F")));
    d2.Execute(QStringLiteral("DELETE FROM Tnomi WHERE cdprop = '12'"), db::dbFailOnError);
    script().answerMsgBox(ui::vbOK);
    g->CmdOk->click();
    EXPECT_EQ(mostrato(), testo(502));
    // Unlike a changed row, a deleted one leaves nothing to save over, so here the dialog closes.
    EXPECT_FALSE(g->isLoaded());
    altro.Close();
}

TEST_F(Cataloghi, ADeleteThatFindsNoRowOrALockSaysSoAndChangesNothingOnScreen)
{
    autore(7, QStringLiteral("Verdi"));
    FrmAutori *f = elenco<FrmAutori>(QStringLiteral("cdautore"));
    vaiA(f, "cdautore", 7);
    db::Workspace altro = db::DBEngine::CreateWorkspace();
    db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);

    // Another program holds the archive's write lock: the retry question, then the error.
    altro.BeginTrans();
    // The update gives each row the value it already has: it takes the write lock without altering
    // the data, and the open transaction holds that lock until the rollback.
    d2.Execute(QStringLiteral("UPDATE TAutori SET descrizione = descrizione"), db::dbFailOnError);
    // The answers in turn: Yes to the delete, No to trying again, then OK to two messages. The
    // retry question is therefore entry 1 of those shown, and text 195 is entry 2, the last but
    // one.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK).answerMsgBox(
        ui::vbOK);
    f->CmdCancella->click();
    EXPECT_TRUE(script().shown().at(1).text.startsWith(testo(694)));
    EXPECT_EQ(mostrato(1), testo(195));
    altro.Rollback();
    // The failed delete left the row alone, which is checked once the other transaction has let
    // go.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TAutori WHERE cdautore = 7"), 1);

    // Gone meanwhile: said so; the list keeps showing what it showed.
    d2.Execute(QStringLiteral("DELETE FROM TAutori WHERE cdautore = 7"), db::dbFailOnError);
    // No retry question this time: Yes to the delete, then text 195 and text 503.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    f->CmdCancella->click();
    EXPECT_EQ(mostrato(1), testo(195));
    EXPECT_EQ(mostrato(), testo(503));
    // The grid still lists 7 although the table no longer has it, because a failed delete does not
    // fill the list again.
    EXPECT_EQ(colonna(f, "cdautore"), (QStringList{"0", "7"}));
    EXPECT_EQ(f->Campo("cdautore").toInt(), 7);
    altro.Close();
}

TEST_F(Cataloghi, SubfoldersAreManagedInTheTreeAndPickedThroughTheFolderList)
{
    cartella(QStringLiteral("12"), QStringLiteral("F"), QStringLiteral("Fatture"));
    // "2024" is created before "2023", so the order by code differs from the order by name and the
    // check on the first child can tell them apart.
    const int s1 = MainDb::NuovaSottoCartella(QStringLiteral("2024"), QStringLiteral("F"),
                                              QStringLiteral("12"), true);
    const int s2 = MainDb::NuovaSottoCartella(QStringLiteral("2023"), QStringLiteral("F"),
                                              QStringLiteral("12"), true);
    documento(100, QStringLiteral("12"), QStringLiteral("F"), 0, 0, s1);
    // Keys of the tree's nodes: "S" and the code for a subfolder, "R", tipo and cdprop for a
    // folder. Folder 12 of tipo F is RF12.
    const QString k1 = QStringLiteral("S%1").arg(s1), k2 = QStringLiteral("S%1").arg(s2);

    FrmSCartella *w = ui::Forms::instance<FrmSCartella>();
    ASSERT_TRUE(w->AttivaForm());
    QTreeWidgetItem *fatture = w->Nodo(QStringLiteral("RF12"));
    ASSERT_TRUE(fatture);
    // Subfolders in the order of their codes.
    ASSERT_EQ(fatture->childCount(), 2);
    EXPECT_EQ(fatture->child(0)->text(0), QStringLiteral("2024"));
    EXPECT_TRUE(w->Nodo(QStringLiteral("RF0")));

    // Adding under a subfolder adds to its folder; a 31-character name is refused.
    w->TreeView1->setCurrentItem(w->Nodo(k2));
    script().answerInput(QString(31, QLatin1Char('x'))).answerMsgBox(ui::vbOK);
    w->CmdAggiungi->click();
    EXPECT_EQ(mostrato(), testo(570));
    // The blanks around the name are trimmed, as the query for exactly 'Archivio' shows.
    script().answerInput(QStringLiteral("  Archivio  "));
    w->CmdAggiungi->click();
    EXPECT_EQ(fatture->childCount(), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TSottoCartella WHERE descrizione = 'Archivio' AND "
                    "cartella = '12' AND tipo = 'F'"),
              1);

    // Rename: a bad length puts the label back; a good one is stored.
    script().answerMsgBox(ui::vbOK);
    // The handler is called directly with the new text, as if the label had just been edited; an
    // empty name is refused.
    w->TreeView1_AfterLabelEdit(w->Nodo(k2), QString());
    EXPECT_EQ(mostrato(), testo(396));
    w->TreeView1_AfterLabelEdit(w->Nodo(k2), QStringLiteral("Bilanci"));
    EXPECT_EQ(w->Nodo(k2)->text(0), QStringLiteral("Bilanci"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TSottoCartella WHERE descrizione = 'Bilanci'"), 1);

    // Delete: one with documents is refused; an empty one goes after the question.
    w->TreeView1->setCurrentItem(w->Nodo(k1));
    script().answerMsgBox(ui::vbOK);
    w->CmdElimina->click();
    EXPECT_EQ(mostrato(), testo(350));
    w->TreeView1->setCurrentItem(w->Nodo(k2));
    script().answerMsgBox(ui::vbYes);
    w->CmdElimina->click();
    EXPECT_FALSE(w->Nodo(k2));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TSottoCartella WHERE scartella = ?", {s2}), 0);
    w->Unload();

    // Picked through the folder list opened as a picker: both windows close, the caller has it.
    auto *chi = ui::Forms::create<Ricevente>();
    // A new list window, not the shared instance, with the recorder as its caller.
    FrmCartelle *f = ui::Forms::create<FrmCartelle>();
    f->FormProvenienza = chi;
    f->Ordinamento = QStringLiteral("descrizione");
    f->AttivaForm();
    vaiA(f, "cdprop", "12");
    script().answerModal(QStringLiteral("FrmSCartella"), [&](ui::FormBase &d) {
        auto &albero = static_cast<FrmSCartella &>(d);
        // Opened from the row of folder 12, the tree holds that folder alone; folder 0, which the
        // full tree showed above, is absent.
        EXPECT_FALSE(albero.Nodo(QStringLiteral("RF0")));
        albero.TreeView1->setCurrentItem(albero.Nodo(k1));
        albero.CmdOk->click();
    });
    f->cmdSottoCart->click();
    ASSERT_EQ(chi->risposte.size(), 1);
    // The code is one text with tipo, cdprop and subfolder code joined by semicolons, so the
    // caller learns the folder along with the subfolder.
    EXPECT_EQ(chi->risposte[0][0].toString(), QStringLiteral("F;12;%1").arg(s1));
    EXPECT_EQ(chi->risposte[0][1].toString(), QStringLiteral("SOTTOCARTELLA"));
    EXPECT_FALSE(f->isLoaded());
}

TEST_F(Cataloghi, BookmarksAreAddedShownOpenedAndALeftoverOneCanBeRemoved)
{
    cartella(QStringLiteral("12"), QStringLiteral("F"), QStringLiteral("Fatture"));
    documento(100, QStringLiteral("12"), QStringLiteral("F"), 0, 0, 0, QStringLiteral("Contratto"));
    documento(101, QStringLiteral("12"), QStringLiteral("F"), 0, 0, 0,
              QStringLiteral("Preventivo"));
    // New bookmarks go to whichever document this global names; it is set to 101 further down for
    // the third one.
    Generiche::CodDocumentoCorrente = 100;
    FrmBookMark *b = ui::Forms::instance<FrmBookMark>();
    b->AttivaForm();
    // Gives each row as title, bookmark and folder, for instance "Contratto|urgente|Fatture".
    // Sorting makes the comparison independent of the order in which the grid lists them.
    auto righe = [&] {
        QStringList r;
        auto *m = b->DbBook;
        for (int i = 0; i < m->rowCount(); ++i)
            r << QStringLiteral("%1|%2|%3")
                     .arg(m->data(m->index(i, m->fieldColumn("B"))).toString(),
                          m->data(m->index(i, m->fieldColumn("A"))).toString(),
                          m->data(m->index(i, m->fieldColumn("C"))).toString());
        r.sort();
        return r;
    };
    script().answerMsgBox(ui::vbOK);
    b->CmdAggiungi->click();
    EXPECT_EQ(mostrato(), testo(383));
    // A bookmark of two blanks is accepted and stored as typed, whereas the empty box just above
    // was refused with text 383.
    for (const char *nome : {"urgente", "  "}) {
        b->TxtBookMark->setText(QString::fromLatin1(nome));
        b->CmdAggiungi->click();
    }
    Generiche::CodDocumentoCorrente = 101;
    b->TxtBookMark->setText(QStringLiteral("da pagare"));
    b->CmdAggiungi->click();
    EXPECT_EQ(righe(), (QStringList{"Contratto|  |Fatture", "Contratto|urgente|Fatture",
                                    "Preventivo|da pagare|Fatture"}));
    // The grid has the three columns a user sees, in their order, and nothing else: a screen
    // reader reads no hidden column.
    QStringList intestazioni;
    for (int c = 0; c < b->DbGridBook->model()->columnCount(); ++c)
        if (!b->DbGridBook->isColumnHidden(c))
            intestazioni << b->DbGridBook->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(intestazioni, (QStringList{testo(593), QStringLiteral("Bookm"), testo(199)}));
    QAccessibleInterface *griglia = QAccessible::queryAccessibleInterface(b->DbGridBook);
    // Fatal checks, because both pointers are used right after them.
    ASSERT_NE(griglia, nullptr);
    ASSERT_NE(griglia->tableInterface(), nullptr);
    EXPECT_EQ(griglia->tableInterface()->columnCount(), 3);
    QStringList lette;
    // The grid's accessible children include its cells as well as its headers, so the role picks
    // out the column headers, which must read the same as those on the screen.
    for (int i = 0; i < griglia->childCount(); ++i)
        if (QAccessibleInterface *c = griglia->child(i);
            c && c->role() == QAccessible::ColumnHeader)
            lette << c->text(QAccessible::Name);
    EXPECT_EQ(lette, intestazioni);

    // A deleted document takes its bookmarks along; one left behind is still listed and removed.
    ASSERT_TRUE(MainDb::EliminaRecordDocumento(101, false, false));
    // Document 999 does not exist, so its bookmark has neither title nor folder and is listed as
    // "|perso|".
    esegui(QStringLiteral("INSERT INTO bookm (bookm, coddocumento) VALUES ('perso', 999)"));
    // The window is closed and opened again so that it reads the rows changed behind its back.
    b->Unload();
    b = ui::Forms::instance<FrmBookMark>();
    b->AttivaForm();
    EXPECT_EQ(righe(),
              (QStringList{"Contratto|  |Fatture", "Contratto|urgente|Fatture", "|perso|"}));
    // The row is found by its bookmark text, since its place in the grid is not certain.
    for (int i = 0; i < b->DbBook->rowCount(); ++i)
        if (b->DbBook->data(b->DbBook->index(i, b->DbBook->fieldColumn("A"))).toString() ==
            QLatin1String("perso"))
            b->DbGridBook->selectRow(i);
    b->CmdRimuovi->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM bookm WHERE coddocumento = 999"), 0);
    // The two bookmarks of document 100 remain; only the selected row was removed.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM bookm"), 2);

    // Viewing the selected bookmark's document closes the window.
    b->DbGridBook->selectRow(0);
    script().answerMsgBox(ui::vbOK); // the test's documents lie on no storage unit
    b->CmdVisualizza->click();
    EXPECT_FALSE(b->isLoaded());
    // With an empty list the window stays.
    esegui(QStringLiteral("DELETE FROM bookm"));
    b = ui::Forms::instance<FrmBookMark>();
    b->AttivaForm();
    // With no row to view, the command neither closes the window nor is expected to show a
    // message, so no answer is queued.
    b->CmdVisualizza->click();
    EXPECT_TRUE(b->isLoaded());
}

} // namespace
