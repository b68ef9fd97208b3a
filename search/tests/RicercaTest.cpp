// A whole search: the stages combined by the two operators, sub-searches, the result windows, and
// the module's other lists (all documents, linked documents).
#include "access/StatoAccesso.h"
#include "access/tests/RegistroVisore.h"
#include "common/FinestreAperte.h"
#include "database/MainDb.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Dialogs.h"
#include "search/Attesa.h"
#include "search/FrmGrid.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"
#include "search/ModQuery.h"
#include "search/tests/ArchivioRicerca.h"
#include "search/tests/StradeProva.h"
#include "tests/support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace ricerca_test
{

using velmora::test::script;

namespace
{

using Condizione = std::function<bool(const DocumentoProva &)>;

// A bare MDI main window for the viewer test, which shows it before it opens the result windows.
class Principale : public ui::MdiForm
{
};

// Runs searches on the test archive and compares the stored codes with those that dove picks from
// the test data by a predicate. Searches go through cerca when a grid must open and through
// nienteTrovato when nothing may be found.
class Ricerca : public ArchivioRicerca
{
protected:
    void SetUp() override
    {
        ArchivioRicerca::SetUp();
        // Mode 2 shows results in a grid, which cerca counts on. Tests that need a tree or another
        // list set a different mode themselves after this.
        Generiche::ModoRisultati = 2;
        strade.installa();
    }

    // The full-text hits stored in a result table, by document.
    static QMap<std::int32_t, int> hitsTabella(const QString &tabella)
    {
        // A null hit count is stored as -1, so that a document found without the full text can be
        // told from one with a number of hits.
        QMap<std::int32_t, int> hits;
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT coddocumento, Hits FROM ") + tabella, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            hits.insert(rs.value(0).toInt(), rs.value(1).isNull() ? -1 : rs.value(1).toInt());
        return hits;
    }
    // The test data holds "gatto" in the documents whose index is a multiple of six, such as 0, 6
    // and 12. This predicate gives the expected result without asking the engine.
    static bool gatto(const DocumentoProva &d) { return d.indice % 6 == 0; }

    StradeProva strade;

    // Runs a search that must show a grid; its documents.
    QSet<std::int32_t> cerca(const CriteriRicerca &c)
    {
        // Windows of earlier searches stay open, so success is measured as one more than before
        // and not as exactly one.
        const qsizetype prima = griglie().size();
        ModQuery::EseguiRicerca(c);
        const QList<FrmGrid *> dopo = griglie();
        EXPECT_EQ(dopo.size(), prima + 1) << "a result window";
        // A function that returns a value cannot use a fatal assertion, so it leaves here by hand.
        // Going on would read the wrong window, or take the last element of an empty list.
        if (dopo.size() != prima + 1)
            return {};
        FrmGrid *g = dopo.last();
        // The window carries the number of the table it shows, and stands in the list of
        // result windows under it.
        EXPECT_EQ(g->temp, QStringLiteral("Temp") + g->numero);
        EXPECT_EQ(g->temp, ModQuery::TempCorrente);
        EXPECT_TRUE(Generiche::FinestreAperte.contains(g->numero));
        // A successful search turns sub-searches on, since there is now a table to narrow.
        EXPECT_TRUE(ModQuery::SubRicercaAttiva);
        EXPECT_EQ(ui::Forms::loadedInstance<Attesa>(), nullptr) << "the wait box is gone";
        // The codes are read from the stored table and not from the grid, so the choice of columns
        // and the row order do not matter.
        return codiciTabella(g->temp);
    }

    // Runs a search that must find nothing: text 420, no window, the search dialog again.
    void nienteTrovato(const CriteriRicerca &c)
    {
        const qsizetype prima = griglie().size();
        // The script's record keeps growing over the cases of a test, so the new entries are found
        // by their position after this count.
        const int messaggi = int(script().shown().size());
        // Both answers are queued before the search starts, because the message and the dialog
        // come up inside EseguiRicerca. The empty handler lets the dialog return without a new
        // search.
        script().answerMsgBox(ui::vbOK);
        script().answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &) {});
        ModQuery::EseguiRicerca(c);
        EXPECT_EQ(griglie().size(), prima) << "no result window";
        // Exactly two entries, the message and then the dialog. The check is fatal because the
        // next lines read by index.
        ASSERT_EQ(script().shown().size(), messaggi + 2);
        EXPECT_EQ(script().shown().at(messaggi).text, MainApi::Testo(420));
        // The mask 0x70 isolates the icon bits of the button value, so the kind of buttons does
        // not affect the comparison.
        EXPECT_EQ(script().shown().at(messaggi).buttons & 0x70, ui::vbInformation);
        EXPECT_EQ(script().last().name, QStringLiteral("FrmRicDoc"));
        EXPECT_EQ(ui::Forms::loadedInstance<Attesa>(), nullptr);
    }

    static void chiavi(CriteriRicerca &c)
    {
        // These values and the predicate inChiavi describe the same documents; change one only
        // together with the other.
        c.cartella = "10";
        c.tipoCartella = "F";
    }
    static bool inChiavi(const DocumentoProva &d) { return d.cdprop == "10" && d.tipoprop == "F"; }
    static bool conParola(const DocumentoProva &d) { return d.parole.contains("contratto"); }
};

// One row of the operator table: imposta fills a fresh criterion and atteso picks the documents
// that must come out.
struct Combinazione {
    const char *nome;
    std::function<void(CriteriRicerca &)> imposta;
    Condizione atteso; // empty: nothing found
};

} // namespace

TEST_F(Ricerca, CombinesTheStagesByTheTwoOperators)
{
    indicizza();
    // Builds the setter for a case; 0 stands for AND and 1 for OR. The inner lambda copies its
    // values because it runs long after this call has returned.
    auto con = [](int opChiavi, int opFullText, bool k, const char *parola) {
        return [=](CriteriRicerca &c) {
            if (k)
                chiavi(c);
            if (parola)
                c.parole[0] = QLatin1String(parola);
            c.operatoreChiavi = opChiavi;
            c.operatoreFullText = opFullText;
        };
    };
    // Linked copies are left out of a search unless asked for, so the expected predicates are
    // narrowed in the same way.
    auto senzaCopie = [](Condizione f) {
        return [f](const DocumentoProva &d) { return !d.collegato() && f(d); };
    };
    const Condizione e = [](const DocumentoProva &d) { return inChiavi(d) && conParola(d); };
    const Condizione o = [](const DocumentoProva &d) { return inChiavi(d) || conParola(d); };
    // Without full text its operator must not matter: keys and words with AND OR give the same
    // documents as with AND AND. A criterion that was given and finds nothing empties an AND,
    // while under OR the other side remains.
    const QList<Combinazione> casi = {
        {"keys and words, AND AND", con(0, 0, true, "contratto"), senzaCopie(e)},
        {"keys and words, AND OR", con(0, 1, true, "contratto"), senzaCopie(e)},
        {"keys or words, OR AND", con(1, 0, true, "contratto"), senzaCopie(o)},
        {"keys or words, OR OR", con(1, 1, true, "contratto"), senzaCopie(o)},
        {"words alone, AND", con(0, 0, false, "contratto"), senzaCopie(conParola)},
        {"words alone, OR", con(1, 1, false, "contratto"), senzaCopie(conParola)},
        {"keys alone, AND", con(0, 0, true, nullptr), senzaCopie(inChiavi)},
        {"keys alone, OR", con(1, 0, true, nullptr), senzaCopie(inChiavi)},
        {"words finding none, AND", con(0, 0, true, "inesistente"), {}},
        {"words finding none, OR", con(1, 0, true, "inesistente"), senzaCopie(inChiavi)},
        {"words alone finding none, OR", con(1, 1, false, "inesistente"), {}},
        {"keys finding none, AND",
         [](CriteriRicerca &c) {
             // No test document lies in folder 99, so the key stage runs and finds nothing.
             c.cartella = "99";
             c.tipoCartella = "F";
             c.parole[0] = "contratto";
         },
         {}},
        {"keys finding none, OR",
         [](CriteriRicerca &c) {
             c.cartella = "99";
             c.tipoCartella = "F";
             c.parole[0] = "contratto";
             c.operatoreChiavi = 1;
         },
         senzaCopie(conParola)},
        {"catalogue and protocol stages both hold",
         [](CriteriRicerca &c) {
             chiavi(c);
             // The same year at both ends limits the search to 2024. The year and the keys narrow
             // each other; neither operator is set for it.
             c.annoDa = c.annoA = 2024;
         },
         [](const DocumentoProva &d) { return inChiavi(d) && d.anno == 2024; }},
        {"protocol stage and words, OR",
         [](CriteriRicerca &c) {
             // The pattern is in lower case while the data has "Comune di Milano", so the match
             // must ignore case, and the star accepts whatever follows. The keys operator joins
             // the sender to the words just as it joins the folder.
             c.mittente = "comune di milano*";
             c.parole[0] = "ordine";
             c.operatoreChiavi = 1;
         },
         senzaCopie([](const DocumentoProva &d) {
             return d.mittente.startsWith("Comune di Milano") || d.parole.contains("ordine");
         })},
        {"a catalogue stage finding none stops the protocol stage",
         [](CriteriRicerca &c) {
             c.cartella = "99";
             c.tipoCartella = "F";
             // The year 2024 alone would find documents, but the empty catalogue stage comes first
             // and is not made up for.
             c.annoDa = c.annoA = 2024;
         },
         {}},
        {"linked copies when asked for",
         [](CriteriRicerca &c) {
             c.parole[0] = "contratto";
             // The expected predicate is used without senzaCopie here, so copies that hold the
             // word must be listed too.
             c.collegati = true;
         },
         conParola},
        {"full text alone", [](CriteriRicerca &c) { c.fullText = "gatto"; }, senzaCopie(gatto)},
        {"keys AND full text",
         [](CriteriRicerca &c) {
             chiavi(c);
             // The full-text operator is left at its initial value, which works as AND.
             c.fullText = "gatto";
         },
         senzaCopie([](const DocumentoProva &d) { return inChiavi(d) && gatto(d); })},
        {"keys OR full text",
         [](CriteriRicerca &c) {
             chiavi(c);
             c.fullText = "gatto";
             c.operatoreFullText = 1;
         },
         senzaCopie([](const DocumentoProva &d) { return inChiavi(d) || gatto(d); })},
        {"words AND full text, a phrase",
         [](CriteriRicerca &c) {
             c.parole[0] = "contratto";
             // The inner quotes are part of the criterion and make the two words a phrase. The
             // data holds it in documents 3, 13, 23 and so on.
             c.fullText = "\"cane nero\"";
         },
         senzaCopie([](const DocumentoProva &d) { return conParola(d) && d.indice % 10 == 3; })},
        {"full text finding nothing, AND",
         [](CriteriRicerca &c) {
             chiavi(c);
             c.fullText = "inesistente";
         },
         {}},
        {"full text finding nothing, OR",
         [](CriteriRicerca &c) {
             chiavi(c);
             c.fullText = "inesistente";
             c.operatoreFullText = 1;
         },
         senzaCopie(inChiavi)},
        {"a full-text box of blanks is no criterion",
         [](CriteriRicerca &c) {
             chiavi(c);
             // The operator is AND, so if the blanks counted as a criterion that finds nothing,
             // the result would be empty and not the documents of the keys.
             c.fullText = "   ";
         },
         senzaCopie(inChiavi)},
        {"no criterion at all", [](CriteriRicerca &) {}, {}},
    };
    for (const Combinazione &caso : casi) {
        SCOPED_TRACE(caso.nome);
        CriteriRicerca c;
        caso.imposta(c);
        ModQuery::SubRicercaAttiva = false; // as the dialog's search button does
        if (caso.atteso) {
            const QSet<std::int32_t> atteso = dove(caso.atteso);
            // Guards against a predicate that matches no test document. cerca returns an empty set
            // when it fails, so an empty expectation could pass for the wrong reason.
            ASSERT_FALSE(atteso.isEmpty());
            EXPECT_EQ(cerca(c), atteso);
        } else {
            nienteTrovato(c);
        }
    }
}

TEST_F(Ricerca, KeysAndWordsFindingNothingOrTheFullTextListsTheFullTextsDocumentsWithTheirHits)
{
    indicizza();
    // The keys find their documents, the words none, so keys AND words is empty; OR the full
    // text gives exactly the two documents that hold the word, each with its hits.
    CriteriRicerca c;
    chiavi(c);
    c.parole[0] = "inesistente";
    c.operatoreChiavi = 0;
    c.fullText = "unicorno";
    c.operatoreFullText = 1;
    const QSet<std::int32_t> trovati = cerca(c);
    // The index and the exclusion of copies single out one document. The set is a temporary, so
    // its first code is read within the same expression.
    const DocumentoProva d = documento(
        *dove([](const DocumentoProva &x) { return x.indice == 17 && !x.collegato(); }).begin());
    const DocumentoProva e = documento(
        *dove([](const DocumentoProva &x) { return x.indice == 45 && !x.collegato(); }).begin());
    // Since neither document matches the keys, they can only have come in through the full text.
    ASSERT_FALSE(inChiavi(d) || inChiavi(e)) << "the two lie outside the keys";
    EXPECT_EQ(trovati, (QSet<std::int32_t>{d.cod, e.cod}));
    EXPECT_EQ(griglie().size(), 1);
    // The table must hold exactly these two codes with their own counts; a missing or extra row
    // fails as well as a wrong number.
    EXPECT_EQ(hitsTabella(griglie().last()->temp),
              (QMap<std::int32_t, int>{{d.cod, occorrenze(17, "unicorno")},
                                       {e.cod, occorrenze(45, "unicorno")}}));
    // The grid keeps the full-text criterion along with the table.
    EXPECT_EQ(griglie().last()->Annotazione, QStringLiteral("unicorno"));

    // Keys OR full text: the documents of the keys keep no hits, those the full text found keep
    // theirs.
    CriteriRicerca o;
    chiavi(o);
    o.fullText = "gatto";
    o.operatoreFullText = 1;
    cerca(o);
    const QMap<std::int32_t, int> hits = hitsTabella(griglie().last()->temp);
    for (auto it = hits.begin(); it != hits.end(); ++it) {
        const DocumentoProva x = documento(it.key());
        // A document found by both sides keeps its count. Only one found by the keys alone has no
        // hits, which hitsTabella gives as -1.
        EXPECT_EQ(it.value(), gatto(x) ? occorrenze(x.indice, "gatto") : -1) << x.indice;
    }
}

TEST_F(Ricerca, AGridOfAFullTextSearchOrderedByHits)
{
    indicizza();
    // The grid's fields are set before the search because the grid is opened inside it.
    MainDb::CampiGriglia = QStringLiteral("05,13");
    CriteriRicerca c;
    c.fullText = "gatto";
    const QSet<std::int32_t> trovati = cerca(c);
    FrmGrid *g = griglie().last();
    g->GridTrovati_HeadClick(1);
    QList<int> hits;
    for (int r = 0; r < g->Righe(); ++r) {
        const std::int32_t cod = g->DbQuery->data(g->DbQuery->index(r, 0)).toInt();
        // The hits column is looked up by name, since its place depends on the fields chosen for
        // the grid. The code is read from column 0.
        hits << g->DbQuery->data(g->DbQuery->index(r, g->DbQuery->fieldColumn("Hits"))).toInt();
        // Checked row by row, so that a sort which moved the counts without their documents would
        // show.
        EXPECT_EQ(hits.last(), occorrenze(documento(cod).indice, "gatto"));
    }
    EXPECT_EQ(hits.size(), trovati.size());
    // Read from the end, the counts must rise, which is the same as falling from the first row to
    // the last.
    EXPECT_TRUE(std::is_sorted(hits.rbegin(), hits.rend())) << "most hits first";
    // With equal counts throughout, the order check would pass without any sorting. This makes
    // sure that there was something to sort.
    EXPECT_GT(hits.first(), hits.last());
}

TEST_F(Ricerca, TheFullTextIndexRemovedBeforeTheStageRuns)
{
    ASSERT_TRUE(QDir(MainDb::PathIndiceFullText).removeRecursively());
    // When the engine's message shows, the wait box is gone and no transaction is open; then the
    // dialog comes back, with no text 420 and no result window.
    archivio_test::InterazioneConAzione interazione;
    // Both starting values are ones the test rejects, so it also fails if the callback never runs.
    bool attesaChiusa = false;
    int livello = -1;
    // The state is captured at the moment the message shows. Looked at after the search, the wait
    // box and the transaction would be gone in either case and would prove nothing.
    interazione.prima = [&](const ui::MsgBoxRequest &) {
        attesaChiusa = ui::Forms::loadedInstance<Attesa>() == nullptr;
        livello = MainDb::SpazioLavoro.TransactionLevel();
    };
    interazione.answerMsgBox(ui::vbOK);
    interazione.answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &) {});
    ui::setInteraction(&interazione);
    // Declared after the local interaction, so it runs first on the way out, even when a fatal
    // check ends the test early. The global pointer then never outlives the object it points to.
    auto ripristina = qScopeGuard([] { ui::setInteraction(&script()); });
    const std::int16_t tabella = ModQuery::NumTempCorrente;
    CriteriRicerca c;
    chiavi(c);
    c.fullText = "gatto";
    // With OR the documents of the keys could still make a result. The test expects none: a
    // failing engine ends the search, unlike a criterion that finds nothing.
    c.operatoreFullText = 1;
    ModQuery::EseguiRicerca(c);
    interazione.verify();
    ASSERT_EQ(interazione.shown().size(), 2);
    EXPECT_NE(interazione.shown().at(0).text, MainApi::Testo(420));
    EXPECT_TRUE(interazione.shown().at(0).text.contains(QStringLiteral("full-text index")))
        << interazione.shown().at(0).text.toStdString();
    EXPECT_TRUE(attesaChiusa);
    EXPECT_EQ(livello, 0);
    EXPECT_EQ(interazione.shown().at(1).name, QStringLiteral("FrmRicDoc"));
    EXPECT_TRUE(griglie().isEmpty());
    // The current table number is the one from before, so the failed search has not become the
    // base for a sub-search.
    EXPECT_EQ(ModQuery::NumTempCorrente, tabella);
}

TEST_F(Ricerca, AFoundDocumentIsViewedWithTheHitsOfTheSearchMarked)
{
    visore_test::ServizioVisore visore;
    ASSERT_TRUE(visore.avvia()) << "dbus-daemon cannot be started";
    visore.accendi();
    // The guards stop the recording service and reset the volume provider when the test leaves
    // early too, so later tests do not inherit them.
    auto chiudi = qScopeGuard([&] { visore.chiudi(); });
    // The recording service owns the viewer's name: no viewer program is started.
    ::Accesso::strade().CartellaVisore = [this] { return home; };
    velmora::system::setVolumeProvider([this] { return velmora::test::fixedVolumes(home, {}); });
    auto volumi = qScopeGuard([] { velmora::system::setVolumeProvider({}); });
    indicizza();
    auto *principale = ui::Forms::instance<Principale>();
    principale->Show();

    const DocumentoProva e = documento(
        *dove([](const DocumentoProva &x) { return x.indice == 45 && !x.collegato(); }).begin());
    ASSERT_EQ(e.cdunita, unitaDisco);
    QList<qint32> parole;
    {
        // The word positions come straight from the engine, so the expected calls do not rest on
        // the code that sends them to the viewer. The block closes this engine before the search
        // uses the index.
        velmora::fulltext::MotoreFullText motore;
        ASSERT_TRUE(motore.ApriIndice(MainDb::PathIndiceFullText));
        ASSERT_TRUE(motore.PosizioniParole(e.cod, QStringLiteral("\"unicorno\""), parole));
    }
    QStringList atteso = {
        QStringLiteral("CreateDocument"), QStringLiteral("Position"), visore_test::stretta(),
        QStringLiteral("FileName ") + home + QStringLiteral("/ricerca/doc45.txt")};
    // The loop starts at 1 because the first entry is not a position to mark. A document with 3
    // hits gives 4 entries and 3 AddAnnotation calls, which the size check below confirms.
    for (int i = 1; i < parole.size(); ++i)
        atteso << QStringLiteral("AddAnnotation %1").arg(parole[i]);
    atteso << QStringLiteral("ApplyAnnotations");
    ASSERT_EQ(parole.size(), occorrenze(45, "unicorno") + 1);

    // From the grid: the dialog's criterion, its grid, the view button on the document.
    auto *f = ui::Forms::instance<FrmRicDoc>();
    // This search goes through the dialog's own box and button, so the criterion travels the whole
    // way from there to the viewer.
    f->TxtfullText[0]->setText(QStringLiteral("unicorno"));
    f->CmdOk->click();
    ASSERT_EQ(griglie().size(), 1);
    FrmGrid *g = griglie().last();
    g->SetFocus();
    for (int r = 0; r < g->Righe(); ++r)
        if (g->DbQuery->data(g->DbQuery->index(r, 0)).toInt() == e.cod)
            g->GridTrovati->setCurrentIndex(g->DbQuery->index(r, 0));
    // Also confirms that the loop found the document; otherwise the view button would act on
    // whichever row was current.
    ASSERT_EQ(g->CodiceCorrente(), e.cod);
    g->CmdVisualizza->click();
    EXPECT_EQ(visore.chiamate(), atteso);

    // From a tree of the same search: a double click on the document's node.
    Generiche::ModoRisultati = 1;
    // The dialog still holds "unicorno", so the same search runs again and only the way of showing
    // it changes.
    f->CmdOk->click();
    const QList<ui::FormBase *> alberi = ui::Forms::findAll(QStringLiteral("FrmQueryTv"));
    ASSERT_EQ(alberi.size(), 1);
    auto *albero = dynamic_cast<FrmQueryTv *>(alberi.first());
    albero->SetFocus();
    // A document's node has the key "D" followed by its code; for code 12 that is "D12".
    QTreeWidgetItem *nodo = albero->Nodo(QStringLiteral("D%1").arg(e.cod));
    ASSERT_NE(nodo, nullptr);
    albero->Tree->setCurrentItem(nodo);
    albero->Tree_DblClick();
    EXPECT_EQ(Generiche::NodoRisultatoCorrente, QStringLiteral("D%1").arg(e.cod));
    // The recorder keeps the earlier calls, so the list must hold the full sequence twice, once
    // from the grid and once from the tree.
    EXPECT_EQ(visore.chiamate(), atteso + atteso);
    // A double click on a group opens nothing.
    albero->Tree->setCurrentItem(nodo->parent());
    albero->Tree_DblClick();
    EXPECT_EQ(visore.chiamate().size(), 2 * atteso.size());
}

TEST_F(Ricerca, ANewSearchFindingNothingNeverShowsTheEarlierResult)
{
    CriteriRicerca prima;
    chiavi(prima);
    EXPECT_EQ(cerca(prima),
              dove([](const DocumentoProva &d) { return inChiavi(d) && !d.collegato(); }));
    // Kept to show that the failing search leaves the current table where it was.
    const QString tabella = ModQuery::TempCorrente;

    // Its only criterion finds nothing, with an operator OR that lets a stage without
    // criterion count as found.
    CriteriRicerca dopo;
    dopo.parole[0] = "inesistente";
    dopo.operatoreChiavi = 1;
    dopo.operatoreFullText = 1;
    ModQuery::SubRicercaAttiva = false;
    nienteTrovato(dopo);
    // The earlier result stays current for a sub-search.
    EXPECT_EQ(ModQuery::TempCorrente, tabella);
}

TEST_F(Ricerca, ASubSearchNarrowsTheGridActivatedLast)
{
    CriteriRicerca a;
    chiavi(a);
    // Copies are already missing from this set, so the sub-searches below need no further filter
    // for them.
    const QSet<std::int32_t> primo = cerca(a);
    FrmGrid *griglia1 = griglie().last();
    CriteriRicerca b;
    b.parole[0] = "ordine";
    // This second search makes its own table current. Without it the first table would be current
    // anyway, and setting the number below would prove nothing.
    cerca(b);

    // The first grid is activated again: its table becomes current.
    ModQuery::NumTempCorrente = std::int16_t(griglia1->numero.toInt());
    CriteriRicerca sub;
    // The mode "S" makes the search work within the table whose number is in NumTempCorrente and
    // not on the whole archive.
    sub.modo = "S";
    sub.parole[0] = "contratto";
    EXPECT_EQ(cerca(sub),
              dove([&](const DocumentoProva &d) { return primo.contains(d.cod) && conParola(d); }));

    // A sub-search without criterion keeps all of the table being narrowed.
    ModQuery::NumTempCorrente = std::int16_t(griglia1->numero.toInt());
    CriteriRicerca tutto;
    tutto.modo = "S";
    // No stage has a criterion, so nothing is removed and the new table equals the narrowed one.
    // The successful sub-searches make their own result current, which is why the number is set
    // back before each step.
    EXPECT_EQ(cerca(tutto), primo);

    // A sub-search by a key stage, OR words: still within the narrowed table.
    ModQuery::NumTempCorrente = std::int16_t(griglia1->numero.toInt());
    CriteriRicerca oppure;
    oppure.modo = "S";
    oppure.tipoDocumento = QString::number(tipoFattura);
    oppure.parole[0] = "preventivo";
    // OR widens only inside the narrowed table. An invoice outside the first result must stay out,
    // although it meets the type.
    oppure.operatoreChiavi = 1;
    EXPECT_EQ(cerca(oppure), dove([&](const DocumentoProva &d) {
                  return primo.contains(d.cod) &&
                         (d.tipodocumento == tipoFattura || d.parole.contains("preventivo"));
              }));

    // One that finds nothing leaves the narrowed table current.
    ModQuery::NumTempCorrente = std::int16_t(griglia1->numero.toInt());
    CriteriRicerca niente;
    niente.modo = "S";
    niente.parole[0] = "inesistente";
    nienteTrovato(niente);
    // The base is still the first grid's table, so the user can try another criterion on the same
    // documents.
    EXPECT_EQ(ModQuery::NumTempCorrente, griglia1->numero.toInt());
}

TEST_F(Ricerca, TreeModeOpensAResultTree)
{
    Generiche::ModoRisultati = 1;
    CriteriRicerca c;
    chiavi(c);
    ModQuery::EseguiRicerca(c);
    const QList<ui::FormBase *> alberi = ui::Forms::findAll(QStringLiteral("FrmQueryTv"));
    ASSERT_EQ(alberi.size(), 1);
    auto *albero = dynamic_cast<FrmQueryTv *>(alberi.first());
    EXPECT_EQ(albero->temp, ModQuery::TempCorrente);
    EXPECT_EQ(albero->numero, QString::number(ModQuery::NumTempCorrente));
    // The tree's total is compared with the test data, copies left out as in a grid search.
    EXPECT_EQ(albero->TotRec,
              dove([](const DocumentoProva &d) { return inChiavi(d) && !d.collegato(); }).size());
    EXPECT_TRUE(Generiche::FinestreAperte.contains(albero->numero));
    // Unloading the tree must also take its number out of the list of open result windows, or the
    // list would name a window that is gone.
    albero->Unload();
    EXPECT_FALSE(Generiche::FinestreAperte.contains(albero->numero));
}

TEST_F(Ricerca, ShowsAllBurntOrPreMasteringDocuments)
{
    // Every document.
    ModQuery::MostraTutti();
    // This list is not a search, so the linked copies belong to it.
    ASSERT_EQ(griglie().size(), 1);
    EXPECT_EQ(codiciTabella(griglie().last()->temp),
              dove([](const DocumentoProva &) { return true; }));

    // The burnt ones, in a tree: none yet.
    Generiche::ModoRisultati = 4;
    // Mode 4 finds no marked document yet. The answer is queued first because the message comes up
    // inside MostraTutti.
    script().answerMsgBox(ui::vbOK);
    ModQuery::MostraTutti();
    EXPECT_EQ(script().last().text, MainApi::Testo(435));
    EXPECT_EQ(script().last().buttons & 0x70, ui::vbExclamation);
    EXPECT_TRUE(ui::Forms::findAll(QStringLiteral("FrmQueryTv")).isEmpty());
    const std::int32_t a = documenti[5].cod, b = documenti[9].cod;
    // The value 'M' in masterizzato is what puts a document in the list of burnt ones, so exactly
    // these two must appear.
    MainDb::DbArchivio.Execute(
        QStringLiteral("UPDATE Tdocumenti SET masterizzato = 'M' WHERE coddocumento IN (?, ?)"),
        {a, b});
    ModQuery::MostraTutti();
    QList<ui::FormBase *> alberi = ui::Forms::findAll(QStringLiteral("FrmQueryTv"));
    ASSERT_EQ(alberi.size(), 1);
    auto *albero = dynamic_cast<FrmQueryTv *>(alberi.last());
    EXPECT_EQ(codiciTabella(albero->temp), (QSet<std::int32_t>{a, b}));
    EXPECT_EQ(albero->TotRec, 2);
    EXPECT_FALSE(Generiche::FinestreAperte.contains(albero->numero)) << "mode 4 is not listed";

    // The pre-mastering list: empty, then two documents.
    Generiche::ModoRisultati = 3;
    script().answerMsgBox(ui::vbOK);
    ModQuery::MostraTutti();
    EXPECT_EQ(script().last().text, MainApi::Testo(435));
    // The pre-mastering list is read from the EXPORT table in the work database, so two rows there
    // are enough to fill it.
    MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (?)"),
                               QVariantList{a});
    MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (?)"),
                               QVariantList{b});
    ModQuery::MostraTutti();
    alberi = ui::Forms::findAll(QStringLiteral("FrmQueryTv"));
    // The tree of burnt documents is still open, so there are two now and the last one is new.
    ASSERT_EQ(alberi.size(), 2);
    albero = dynamic_cast<FrmQueryTv *>(alberi.last());
    EXPECT_EQ(albero->temp, QStringLiteral("EXPORT"));
    EXPECT_EQ(albero->TotRec, 2);
    // The tree shows EXPORT itself and no numbered result table, so it has no number to carry.
    EXPECT_TRUE(albero->numero.isEmpty());
}

TEST_F(Ricerca, ShowsAParentOrItsLinkedCopies)
{
    const DocumentoProva copia =
        documento(*dove([](const DocumentoProva &d) { return d.collegato(); }).begin());
    // "O" leads from a copy to its parent, so the result is the single code stored in padre.
    ModQuery::MostraCollegati(copia.cod, QStringLiteral("O"));
    ASSERT_EQ(griglie().size(), 1);
    EXPECT_EQ(codiciTabella(griglie().last()->temp), QSet<std::int32_t>{copia.padre});

    // The small "l" is accepted like the capital used below. From the parent it lists the copies
    // but not the parent itself.
    ModQuery::MostraCollegati(copia.padre, QStringLiteral("l"));
    ASSERT_EQ(griglie().size(), 2);
    EXPECT_EQ(codiciTabella(griglie().last()->temp),
              dove([&](const DocumentoProva &d) { return d.padre == copia.padre; }));

    // "O" for a document that is no copy, "L" for one without copies: text 1023.
    for (const char *lettera : {"O", "L"}) {
        // The same document serves both letters: it is no copy and has none, so neither direction
        // finds anything.
        script().answerMsgBox(ui::vbOK);
        ModQuery::MostraCollegati(documenti[1].cod, QLatin1String(lettera));
        EXPECT_EQ(script().last().text, MainApi::Testo(1023));
        EXPECT_EQ(script().last().buttons & 0x70, ui::vbInformation);
    }
    EXPECT_EQ(griglie().size(), 2);
    // Any other letter does nothing.
    const std::int16_t contatore = ModQuery::ContatoreTemp;
    ModQuery::MostraCollegati(copia.cod, QStringLiteral("X"));
    // An unchanged counter shows that not even an empty result table was made.
    EXPECT_EQ(ModQuery::ContatoreTemp, contatore);
}

TEST_F(Ricerca, StoresResultTablesAndCountsRows)
{
    const QString sql = QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE cdprop = ?");
    // The return value is the number of rows stored, compared here with the documents of folder 11
    // in the test data.
    EXPECT_EQ(ModQuery::InserisciInTemp(sql, {QStringLiteral("11")}),
              dove([](const DocumentoProva &d) { return d.cdprop == "11"; }).size());
    EXPECT_EQ(ModQuery::ContatoreTemp, 1);
    EXPECT_EQ(ModQuery::TempCorrente, QStringLiteral("Temp1"));
    EXPECT_EQ(ModQuery::ContaRecord(QStringLiteral("Temp1")),
              dove([](const DocumentoProva &d) { return d.cdprop == "11"; }).size());
    // Appending skips the codes the table holds already and counts only the new ones.
    EXPECT_EQ(ModQuery::InserisciInTemp(sql, {QStringLiteral("11")}, true), 0);
    // The flag true adds to the current table, so the codes of folder 12 join those of 11 in Temp1
    // and no new number is used.
    EXPECT_EQ(ModQuery::InserisciInTemp(sql, {QStringLiteral("12")}, true),
              dove([](const DocumentoProva &d) { return d.cdprop == "12"; }).size());
    EXPECT_EQ(ModQuery::ContatoreTemp, 1);
    // A new table that receives nothing does not become current.
    EXPECT_EQ(ModQuery::InserisciInTemp(sql, {QStringLiteral("99")}), 0);
    // The empty table still uses up a number: Temp2 exists with no rows while Temp1 stays current.
    EXPECT_EQ(ModQuery::ContatoreTemp, 2);
    EXPECT_EQ(ModQuery::TempCorrente, QStringLiteral("Temp1"));
    EXPECT_EQ(ModQuery::ContaRecord(QStringLiteral("Temp2")), 0);
    // ContaRecord takes either a table name or a whole SELECT. For a table that does not exist it
    // gives 0 and shows no message, as the empty record below confirms.
    EXPECT_EQ(ModQuery::ContaRecord(QStringLiteral("SELECT * FROM Temp1 WHERE coddocumento < 0")),
              0);
    EXPECT_EQ(ModQuery::ContaRecord(QStringLiteral("NonCe")), 0);
    EXPECT_EQ(script().shown().size(), 0);

    // A failing statement shows its text and stores nothing.
    script().answerMsgBox(ui::vbOK);
    // A failure returns 0, the same as a statement that finds no rows; only the message tells the
    // two apart.
    EXPECT_EQ(ModQuery::InserisciInTemp(QStringLiteral("SELECT coddocumento FROM NonCe")), 0);
    EXPECT_FALSE(script().last().text.isEmpty());
    EXPECT_EQ(script().last().title, ui::ProductName);

    // The counter is 16 bits: at its top no table can be made.
    ModQuery::ContatoreTemp = 32767;
    script().answerMsgBox(ui::vbOK);
    EXPECT_EQ(ModQuery::InserisciInTemp(sql, {QStringLiteral("11")}), 0);
    EXPECT_EQ(script().last().text, QStringLiteral("Overflow"));
    // The counter must stay at 32767; one more would not fit in 16 bits.
    EXPECT_EQ(ModQuery::ContatoreTemp, 32767);
}

TEST_F(Ricerca, AResultGridOpensTallEnoughForTenRowsAndItsPanels)
{
    CriteriRicerca c;
    chiavi(c);
    // A non-empty result also means that a grid was opened, so taking the last one below is valid.
    ASSERT_FALSE(cerca(c).isEmpty());
    FrmGrid *g = griglie().last();
    // Lets the pending layout and resize events run, so that the heights measured next are the
    // final ones.
    QCoreApplication::processEvents();
    const QTableView *t = g->GridTrovati;
    // One missing pixel is accepted. If ten rows of 30 pixels were wanted, a viewport of 299 would
    // pass and one of 298 would not.
    EXPECT_GE(t->viewport()->height() + 1,
              FrmGrid::RigheIniziali * t->verticalHeader()->defaultSectionSize())
        << "rows shown: " << t->viewport()->height() / t->verticalHeader()->defaultSectionSize();
    // The panels and buttons below keep their height: nothing is squeezed.
    for (const char *nome : {"Frame1", "PannelloBottoni"}) {
        const QWidget *w = g->findChild<QWidget *>(QLatin1String(nome));
        ASSERT_NE(w, nullptr) << nome;
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << nome;
    }
}

TEST_F(Ricerca, ClicksAndKeysWaitUntilTheSearchEnds)
{
    // A button and a box of another window, and what reached them while the wait box was up.
    QWidget altra;
    auto *pulsante = new QPushButton(QStringLiteral("Premi"), &altra);
    auto *secondo = new QPushButton(QStringLiteral("Anche"), &altra);
    // The three widgets are placed apart so that a click at the centre of one cannot land on
    // another.
    secondo->move(0, 40);
    auto *casella = new QLineEdit(&altra);
    casella->move(0, 80);
    altra.resize(200, 120);
    altra.show();
    QStringList arrivati;
    auto registra = [&](const QString &che) {
        // Marks each arrival by whether the wait box was loaded at that moment, so one list shows
        // both the order and the time.
        arrivati << che + (ui::Forms::loadedInstance<Attesa>() ? QStringLiteral(" durante")
                                                               : QStringLiteral(" dopo"));
    };
    QObject::connect(pulsante, &QPushButton::clicked, [&] { registra(QStringLiteral("clic")); });
    QObject::connect(secondo, &QPushButton::clicked, [&] { registra(QStringLiteral("inviato")); });
    QObject::connect(casella, &QLineEdit::textChanged, [&](const QString &t) { registra(t); });

    // The search's own event processing fires the timer, which clicks and types: a click sent
    // at once, then posted events.
    bool scattato = false;
    QTimer::singleShot(0, [&] {
        // Records that the timer really fired during the search. Fired later, it would leave the
        // list empty at the first check and prove nothing.
        scattato = ui::Forms::loadedInstance<Attesa>() != nullptr;
        // This click is sent directly and does not go through the queue, so holding back posted
        // events alone would not stop it.
        QTest::mouseClick(secondo, Qt::LeftButton);
        const QPointF centro = QRectF(pulsante->rect()).center();
        // A click needs both press and release. On the release no button is held down any more,
        // which is why the two events differ in their last button argument.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                pulsante,
                new QMouseEvent(t, centro, pulsante->mapToGlobal(centro), Qt::LeftButton,
                                t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(
                casella, new QKeyEvent(t, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    });
    CriteriRicerca c;
    chiavi(c);
    EXPECT_FALSE(cerca(c).isEmpty());
    ASSERT_TRUE(scattato) << "the timer fired inside the search";
    EXPECT_TRUE(arrivati.isEmpty()) << arrivati.join(QStringLiteral(", ")).toStdString();

    // Once it has ended they reach their windows, each once and in order.
    QCoreApplication::processEvents();
    // The order is that of sending: the direct click first, then the posted click, then the key.
    // None of them may say "durante".
    EXPECT_EQ(arrivati, QStringList({QStringLiteral("inviato dopo"), QStringLiteral("clic dopo"),
                                     QStringLiteral("x dopo")}));
    QCoreApplication::processEvents();
    // A second run of events brings nothing more, so no held event is delivered twice.
    EXPECT_EQ(arrivati.size(), 3);
}

TEST_F(Ricerca, AStageFailureIsShownAfterTheSearchsTransaction)
{
    // The messages, and whether the work database was inside a transaction when each showed.
    struct Registro : velmora::test::ScriptedInteraction {
        // Noted before the request is passed on to the scripted answer, so the value belongs to
        // the moment the message shows. A level of 0 means that no transaction is open.
        QList<int> livelli;
        int messageBox(const ui::MsgBoxRequest &r) override
        {
            livelli << MainDb::SpazioLavoro.TransactionLevel();
            return ScriptedInteraction::messageBox(r);
        }
    } registro;
    ui::setInteraction(&registro);
    auto ripristina = qScopeGuard([] { ui::setInteraction(&script()); });

    // The catalogue stage takes the last table number; the keyword stage and the shown table
    // find none left.
    ModQuery::ContatoreTemp = 32766;
    // The catalogue stage takes number 32767. The word stage and then the table to show each end
    // in "Overflow", and text 420 follows, which makes the three message boxes answered below.
    CriteriRicerca c;
    chiavi(c);
    c.parole[0] = "contratto";
    registro.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    registro.answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &) {});
    ModQuery::EseguiRicerca(c);
    // Three messages and the search dialog. The dialog is no message box, so only three levels are
    // recorded.
    ASSERT_EQ(registro.shown().size(), 4);
    EXPECT_EQ(registro.shown().at(0).text, QStringLiteral("Overflow"));
    EXPECT_EQ(registro.shown().at(1).text, QStringLiteral("Overflow"));
    EXPECT_EQ(registro.shown().at(2).text, MainApi::Testo(420));
    EXPECT_EQ(registro.livelli, QList<int>({0, 0, 0})) << "no message inside the transaction";
    // What the search stored before the failure was committed with it.
    EXPECT_EQ(codiciTabella(QStringLiteral("Temp32767")),
              dove([](const DocumentoProva &d) { return inChiavi(d) && !d.collegato(); }));
    registro.verify();
}

TEST(ModelloLike, TypedWildcardsBecomeTheDatabasesAndEverythingElseMatchesItself)
{
    // Star and question mark become percent and underscore. A percent, underscore or backslash
    // that was typed gets a backslash in front, so "50%" finds only a real percent sign and not
    // whatever follows 50.
    const struct {
        const char *testo, *modello;
    } casi[] = {{"abc", "abc"},     {"a*c", "a%c"},     {"a?c", "a_c"}, {"50%", "50\\%"},
                {"50_a", "50\\_a"}, {"a\\b", "a\\\\b"}, {"*x?", "%x_"}, {"", ""}};
    for (const auto &c : casi)
        EXPECT_EQ(ModQuery::ModelloLike(QString::fromUtf8(c.testo)), QString::fromUtf8(c.modello))
            << c.testo;
    EXPECT_TRUE(ModQuery::HaJolly("a*"));
    EXPECT_TRUE(ModQuery::HaJolly("?"));
    // Percent and underscore are not wildcards to the user; only star and question mark make a
    // pattern.
    EXPECT_FALSE(ModQuery::HaJolly("50%_"));
}

TEST(AttesaTest, LoadsWithItsCaptionAndTurnsFourFramesWhileEventsRun)
{
    // Asking for the instance loads the form without showing it, and the timer already runs by
    // then.
    Attesa *attesa = ui::Forms::instance<Attesa>();
    EXPECT_EQ(attesa->Caption(), MainApi::Testo(521));
    EXPECT_TRUE(attesa->Timer1->isActive());
    EXPECT_EQ(attesa->Timer1->interval(), 250);
    // Set between loading and showing, so this checks that Show does not put the default caption
    // back.
    attesa->setCaption(QStringLiteral("Preparazione"));
    attesa->Show();
    EXPECT_EQ(attesa->Caption(), QStringLiteral("Preparazione")) << "the caller's caption stays";
    // The first tick shows the first frame; then they follow in a cycle.
    const QLabel *fotogrammi[] = {attesa->Picture4, attesa->Picture5, attesa->Picture6,
                                  attesa->Picture7, attesa->Picture4};
    for (const QLabel *atteso : fotogrammi) {
        // The ticks are made by hand, and no events run between them, so the real timer cannot
        // slip one in. The fifth must bring back the first picture.
        attesa->Timer1_Timer();
        EXPECT_EQ(attesa->Pic->pixmap().toImage(), atteso->pixmap().toImage());
    }
    // Five ticks are one full turn of four and one more, so the frame counter stands at 1.
    EXPECT_EQ(attesa->Fotogramma(), 1);
    // The timer runs while pending events run without user input (the limit, far past its
    // 250 ms, only ends a run where it never fires).
    QSignalSpy scatti(attesa->Timer1, &QTimer::timeout);
    QElapsedTimer t;
    t.start();
    // The loop ends at the first real tick. A bare processEvents is not used, because the wait box
    // has its own call that runs events without passing on user input.
    while (scatti.isEmpty() && t.elapsed() < 60000)
        Attesa::LasciaScorrere();
    EXPECT_FALSE(scatti.isEmpty());
    attesa->Unload();
    // Unloading must stop the timer, or it would go on turning frames for a form that is no longer
    // loaded.
    EXPECT_FALSE(attesa->Timer1->isActive());
}

} // namespace ricerca_test
