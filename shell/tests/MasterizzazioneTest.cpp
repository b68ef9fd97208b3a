// The pre-mastering list and the burnt documents in the started program: adding the documents
// under a node of a result tree, taking them out of the tree that shows the list, and deleting
// or unflagging the burnt documents.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "access/StatoAccesso.h"
#include "database/DbFullTextCatalog.h"
#include "mastering/CartellaTemporanea.h"
#include "mastering/Generiche.h"
#include "mastering/Master.h"
#include "mastering/Praxo.h"
#include "platform/fulltext/MotoreFullText.h"
#include "search/FrmQueryTv.h"
#include "search/ModQuery.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace finestra_principale_test;

namespace
{

// Starts the program with a small archive that each test works on: a with its linked copy, c
// already burnt, and d, x and y with nothing special. Two databases are involved: DbArchivio holds
// the documents with their flags and links, DbAppoggio holds the pre-mastering list in its EXPORT
// table.
class Masterizzazione : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        principale = avvia();
        // What the run would show in another program is not opened: no test starts one.
        Accesso::strade().ShellExecute = [](const QString &, const QString &) { return 42; };
        // Both replacements report success so that the run goes on as if the other program had
        // opened. For the first one that is a number above 32, the rule of the Windows
        // ShellExecute function.
        Accesso::strade().Avvia = [](const QString &, const QStringList &) { return true; };
        a = documento(QStringLiteral("Fattura A"));
        copia = documento(QStringLiteral("Copia di A"));
        // Two changes make this document a linked copy of a: the origin on its own row, and a
        // TLink row with a as the parent and the copy as the child.
        MainDb::DbArchivio.Execute(
            QStringLiteral("UPDATE Tdocumenti SET provenienza = 'LESTE' WHERE coddocumento = ?"),
            {copia}, db::dbFailOnError);
        MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO TLink (cdpadre, cdfiglio) VALUES "
                                                  "(?, ?)"),
                                   {a, copia}, db::dbFailOnError);
        c = documento(QStringLiteral("Fattura C"));
        brucia(c);
        d = documento(QStringLiteral("Fattura D"));
        x = documento(QStringLiteral("Fattura X"));
        y = documento(QStringLiteral("Fattura Y"));
    }

    // Sets the burnt flag straight in the archive, so a test can have a burnt document without
    // going through a mastering phase.
    static void brucia(std::int32_t codice)
    {
        MainDb::DbArchivio.Execute(
            QStringLiteral("UPDATE Tdocumenti SET masterizzato = 'M' WHERE coddocumento = ?"),
            {codice}, db::dbFailOnError);
    }

    // A result tree of the main window, its nodes replaced by this fixture, the keys in the
    // order the tree was filled:
    //   ROOT
    //     A1:  B2 (a, its linked copy), B3 (c, burnt)
    //     A4:  B5: C6: E7 (x, y), E8 (d)
    //     A9:  (empty)
    FrmQueryTv *albero(bool perCdrom)
    {
        Generiche::ModoRisultati = 1;
        // The two trees are opened in different ways: the one for the pre-mastering list with mode
        // 3 and MostraTutti, an ordinary result tree from a query over all the documents.
        if (perCdrom) {
            Generiche::ModoRisultati = 3;
            ModQuery::MostraTutti();
        } else {
            ModQuery::MostraRisultati(
                ModQuery::InserisciInTemp(QStringLiteral("SELECT coddocumento FROM Tdocumenti")));
        }
        auto *t = dynamic_cast<FrmQueryTv *>(principale->ActiveForm());
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and null is returned. Callers that use the tree check for it.
        EXPECT_NE(t, nullptr);
        if (!t)
            return nullptr;
        // The nodes built by the program are thrown away so that the keys and their nesting are
        // known exactly. The codes in the "D" keys are still those of real documents in the
        // archive.
        t->Tree->clear();
        // The key goes into the node twice, as its visible text and as the data of column 0 under
        // Qt::UserRole. The parent passed to the constructor owns the new node, so nothing has to
        // be deleted here.
        auto nodo = [](QTreeWidgetItem *sopra, const QString &chiave) {
            auto *n = new QTreeWidgetItem(sopra, {chiave});
            n->setData(0, Qt::UserRole, chiave);
            return n;
        };
        auto *radice = new QTreeWidgetItem(t->Tree, {QStringLiteral("ROOT")});
        radice->setData(0, Qt::UserRole, QStringLiteral("ROOT"));
        auto *a1 = nodo(radice, QStringLiteral("A1"));
        auto *b2 = nodo(a1, QStringLiteral("B2"));
        // A document node has the key "D" followed by its code; the other letters belong to
        // groups, one letter for each level.
        nodo(b2, QStringLiteral("D%1").arg(a));
        nodo(b2, QStringLiteral("D%1").arg(copia));
        nodo(nodo(a1, QStringLiteral("B3")), QStringLiteral("D%1").arg(c));
        auto *c6 = nodo(nodo(nodo(radice, QStringLiteral("A4")), QStringLiteral("B5")),
                        QStringLiteral("C6"));
        auto *e7 = nodo(c6, QStringLiteral("E7"));
        nodo(e7, QStringLiteral("D%1").arg(x));
        nodo(e7, QStringLiteral("D%1").arg(y));
        nodo(nodo(c6, QStringLiteral("E8")), QStringLiteral("D%1").arg(d));
        nodo(radice, QStringLiteral("A9"));
        return t;
    }

    // Being a set, the result hides duplicate rows. Tests that care about duplicates compare it
    // together with righeElenco().
    static QSet<std::int32_t> elenco()
    {
        QSet<std::int32_t> codici;
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT coddocumento FROM EXPORT"), {}, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            codici.insert(rs.value(0).toInt());
        return codici;
    }
    static int righeElenco()
    {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM EXPORT"), {}, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    }
    // Rows go straight into the table, past the checks made when documents are added. That is how
    // a linked copy or a burnt document can be on the list in the removal tests.
    static void riempiElenco(const QList<std::int32_t> &codici)
    {
        for (const std::int32_t k : codici)
            MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES "
                                                      "(?)"),
                                       {k}, db::dbFailOnError);
    }
    // Gives an empty text both when the refusal list does not exist and when it is empty, so the
    // tests do not tell the two apart.
    static QString rifiuti()
    {
        QFile f(Master::CartellaTemporanea() + QStringLiteral("/Premasterizzati"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    MdiMain *principale = nullptr;
    std::int32_t a = 0, copia = 0, c = 0, d = 0, x = 0, y = 0;
};

TEST_F(Masterizzazione, AddingTakesTheDocumentsUnderTheNodeAndRefusesLinkedCopies)
{
    struct Caso {
        QString chiave;
        QSet<std::int32_t> attesi;
        bool rifiuto; // the linked copy is refused and the list offered (720)
    };
    // Node A1 covers a, its copy and c. The copy is refused with a message, c is left out without
    // one because it is burnt, and only a stays. ROOT covers all six documents and loses the same
    // two.
    const QList<Caso> casi = {
        {QStringLiteral("D%1").arg(d), {d}, false},
        // A group followed by a sibling group: only its own; the burnt one leaves again.
        {QStringLiteral("A1"), {a}, true},
        {QStringLiteral("B2"), {a}, true},
        {QStringLiteral("E7"), {x, y}, false},
        {QStringLiteral("ROOT"), {a, d, x, y}, true},
        {QStringLiteral("A9"), {}, false},
        {QStringLiteral("D%1").arg(copia), {}, true},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.chiave.toStdString());
        // Each case needs an empty list and a new tree, otherwise the rows of the case before
        // would count as its result.
        MainDb::DbAppoggio.Execute(QStringLiteral("DELETE FROM EXPORT"));
        ASSERT_NE(albero(false), nullptr);
        // The command takes its node from this global, so setting it is enough and nothing has to
        // be selected in the tree.
        Generiche::NodoRisultatoCorrente = caso.chiave;
        // The messages shown add up over the cases, so the number before the call is kept and the
        // difference is checked.
        const qsizetype prima = script().shown().size();
        if (caso.rifiuto)
            script().answerMsgBox(ui::vbNo);
        Master::AggiungiDaMasterizzare();
        script().verify();
        EXPECT_EQ(elenco(), caso.attesi);
        // Together with the set above this rules out duplicates: for E7 there must be two codes
        // and also exactly two rows.
        EXPECT_EQ(righeElenco(), caso.attesi.size());
        EXPECT_EQ(script().shown().size() - prima, caso.rifiuto ? 1 : 0);
        if (caso.rifiuto) {
            EXPECT_EQ(script().last().text, MainApi::Testo(720));
            // One refused document makes one line: its title, a blank, text 1050 and a line end.
            // ROOT and B2 give the same single line, as both contain just one linked copy.
            EXPECT_EQ(rifiuti(), QStringLiteral("Copia di A ") + MainApi::Testo(1050) +
                                     QStringLiteral("\r\n"));
        } else {
            // E7 comes after two cases that left a refusal list, so an empty result shows that a
            // run without refusals does not keep the old one.
            EXPECT_TRUE(rifiuti().isEmpty());
        }
        ui::Forms::unload<FrmQueryTv>();
    }
}

TEST_F(Masterizzazione, AddingTwiceKeepsOneRowAndYesShowsTheRefusals)
{
    albero(false);
    Generiche::NodoRisultatoCorrente = QStringLiteral("B2");
    // Both runs refuse the linked copy and ask whether to show the list. The first answer is No
    // and the second Yes, which is why exactly one viewer is expected below.
    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbYes);
    Master::AggiungiDaMasterizzare();
    Master::AggiungiDaMasterizzare();
    script().verify();
    // The second run meets a already on the list and must not add another row.
    EXPECT_EQ(righeElenco(), 1);
    const QList<ui::FormBase *> viewer = ui::Forms::findAll(QStringLiteral("frmBigFoot"));
    ASSERT_EQ(viewer.size(), 1);
    EXPECT_EQ(viewer.first()->Caption(),
              Master::CartellaTemporanea() + QStringLiteral("/Premasterizzati"));
}

TEST_F(Masterizzazione, WithAPhaseOpenNothingIsAdded)
{
    albero(false);
    Generiche::NodoRisultatoCorrente = QStringLiteral("B2");
    script().answerMsgBox(ui::vbNo);
    Master::AggiungiDaMasterizzare(); // leaves a refusal list
    // The first run put a on the list. It is removed so that the final count of 0 speaks for the
    // second run alone.
    MainDb::DbAppoggio.Execute(QStringLiteral("DELETE FROM EXPORT"));
    // Writing this log entry is what opens a mastering phase for the program.
    Generiche::ScriviLogMaster(QStringLiteral("/media/cd"), QStringLiteral("M"));
    script().answerMsgBox(ui::vbOK);
    Generiche::NodoRisultatoCorrente = QStringLiteral("ROOT");
    Master::AggiungiDaMasterizzare();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(809));
    EXPECT_EQ(righeElenco(), 0);
    // The refusals of the first run are still there, so the second run ended before it touched
    // that file.
    EXPECT_FALSE(rifiuti().isEmpty());
}

TEST_F(Masterizzazione, RemovingTakesTheNodeAndItsDocumentsOffListAndTree)
{
    struct Caso {
        QString nodo;
        QSet<std::int32_t> restano;
    };
    // Removing the single node of a leaves its linked copy on the list, since the link plays no
    // part here. Removing A1 takes a, the copy and c, all the documents below it, and leaves d, x
    // and y.
    const QList<Caso> casi = {
        {QStringLiteral("D%1").arg(a), {copia, c, d, x, y}},
        // A top-level group: everything up to the next top-level group.
        {QStringLiteral("A1"), {d, x, y}},
        // A fourth-level group ("E" sorts after "D"): its documents, up to the next "E".
        {QStringLiteral("E7"), {a, copia, c, d}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nodo.toStdString());
        MainDb::DbAppoggio.Execute(QStringLiteral("DELETE FROM EXPORT"));
        // The list must hold the same six documents as the tree, because a removal is checked on
        // both.
        riempiElenco({a, copia, c, d, x, y});
        FrmQueryTv *t = albero(true);
        ASSERT_NE(t, nullptr);
        Generiche::NodoRisultatoCorrente = caso.nodo;
        Praxo::RimuoviDaMasterizzare();
        EXPECT_EQ(elenco(), caso.restano);
        EXPECT_EQ(t->Nodo(caso.nodo), nullptr);
        // A9 is an empty group next to the ones removed, so its presence shows that the removal
        // did not run on past the chosen node.
        EXPECT_NE(t->Nodo(QStringLiteral("A9")), nullptr);
        ui::Forms::unload<FrmQueryTv>();
    }
}

TEST_F(Masterizzazione, RemovingTheRootAsksFirst)
{
    riempiElenco({a, d});
    FrmQueryTv *t = albero(true);
    ASSERT_NE(t, nullptr);
    Generiche::NodoRisultatoCorrente = QStringLiteral("ROOT");
    // After No, both the list and the tree must be as before. After Yes, the list is empty and the
    // tree has no nodes and is disabled, so no further node can be picked in it.
    script().answerMsgBox(ui::vbNo);
    Praxo::RimuoviDaMasterizzare();
    EXPECT_EQ(elenco(), (QSet<std::int32_t>{a, d}));
    EXPECT_TRUE(t->Tree->isEnabled());
    script().answerMsgBox(ui::vbYes);
    Praxo::RimuoviDaMasterizzare();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(560));
    EXPECT_TRUE(elenco().isEmpty());
    EXPECT_EQ(t->Tree->topLevelItemCount(), 0);
    EXPECT_FALSE(t->Tree->isEnabled());
}

// Every row of a document, as the single-document delete removes them.
int righeDi(std::int32_t k)
{
    // The rows of six tables are added up, so 0 means that nothing at all is left of the document,
    // while a positive number only says that at least one row remains somewhere.
    int n = 0;
    for (const char *sql : {"SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?",
                            "SELECT COUNT(*) FROM Tcommenti WHERE coddocumento = ?",
                            "SELECT COUNT(*) FROM Tcollegamenti WHERE coddocumento = ?",
                            "SELECT COUNT(*) FROM TPathDocumenti WHERE coddocumento = ?",
                            "SELECT COUNT(*) FROM TfullText WHERE coddocumento = ?",
                            "SELECT COUNT(*) FROM TLink WHERE cdpadre = ? OR cdfiglio = ?"}) {
        const QString q = QString::fromLatin1(sql);
        // The TLink query has two placeholders, because a document can be the parent or the child
        // of a link, so the code is bound twice. The other queries take it once.
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            q, q.count(QLatin1Char('?')) == 2 ? QVariantList{k, k} : QVariantList{k},
            db::dbOpenSnapshot);
        n += rs.value(0).toInt();
    }
    return n;
}

TEST_F(Masterizzazione, DeletingBurntDocumentsTakesTheirCopiesAndEveryRow)
{
    // The three documents to be deleted and d, which must survive, all get text and path rows, so
    // the later counts of 0 cannot come from tables that were empty from the start.
    for (const std::int32_t k : {a, copia, c, d}) {
        ASSERT_TRUE(MainDb::IndicizzaTesto(k, QStringLiteral("commento prova"), QStringLiteral("C"),
                                           false, false));
        MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO TPathDocumenti (coddocumento, "
                                                  "cdunita, cdpercorso, nomefile) VALUES (?, 1, "
                                                  "1, ?)"),
                                   {k, QStringLiteral("f%1.txt").arg(k)}, db::dbFailOnError);
    }
    // Their files in the full-text index, each with a word of its own.
    QTemporaryDir testi;
    ASSERT_TRUE(testi.isValid());
    {
        velmora::fulltext::MotoreFullText motore;
        motore.Collega(MainDb::CatalogoFullText());
        // The engine reports success of this call and of IndicizzaFile as -1, the numeric value of
        // True in Visual Basic, and not as 1.
        ASSERT_EQ(motore.IniziaScrittura(MainDb::PathIndiceFullText, false), -1);
        for (const std::int32_t k : {a, copia, c, d}) {
            const QString file = testi.filePath(QStringLiteral("t%1.txt").arg(k));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The shared word finds whichever documents are still indexed, and the word with the
            // code in it tests each deleted document separately.
            f.write(QStringLiteral("parolaunica%1 comune").arg(k).toUtf8());
            f.close();
            QString messaggio;
            int stato = 0;
            bool fermo = false;
            ASSERT_EQ(motore.IndicizzaFile(file, QString::number(k), messaggio, stato, fermo), -1);
        }
        // The writing must be finished and the engine released before the delete, which has to
        // change the same index.
        ASSERT_TRUE(motore.FineScrittura());
        motore.Rilascia();
    }
    // With c from the fixture there are now two burnt documents. The copy is not burnt itself and
    // can only go because it is linked to a; d is on the list but not burnt, so it must stay in
    // both places.
    brucia(a);
    riempiElenco({a, d});
    Generiche::ScriviLogMaster(QStringLiteral("/media/cd"), QStringLiteral("M"));

    // No at the linked copies: nothing changes, the phase stays open.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo);
    Master::EliminaMasterizzati();
    EXPECT_EQ(script().last().text,
              MainApi::Testo(1022) + QStringLiteral("\r\n") + MainApi::Testo(560));
    // The product is above 0 only if each of the three documents still has rows, so one check
    // covers them all.
    EXPECT_GT(righeDi(a) * righeDi(copia) * righeDi(c), 0);
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);

    // The answers are for the delete question, the question about linked copies and the closing
    // message, in that order.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    Master::EliminaMasterizzati();
    script().verify();
    // Three documents disappear but the message says 2: it counts the burnt ones, a and c, and not
    // the copy that goes with a.
    EXPECT_EQ(script().last().text,
              MainApi::Testo(1045) + QStringLiteral("2 ") + MainApi::Testo(1046));
    for (const std::int32_t k : {a, copia, c})
        EXPECT_EQ(righeDi(k), 0) << k;
    EXPECT_GT(righeDi(d), 0);
    // Deleting a also takes it off the pre-mastering list, while the row of d is kept.
    EXPECT_EQ(elenco(), QSet<std::int32_t>{d});
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
    EXPECT_TRUE(Generiche::LeggiLogMaster(QStringLiteral("M")).isEmpty());
    // No full-text entry and no hit is left of the deleted documents; the one kept keeps its.
    {
        velmora::fulltext::MotoreFullText motore;
        motore.Collega(MainDb::CatalogoFullText());
        ASSERT_TRUE(motore.ApriIndice(MainDb::PathIndiceFullText));
        QSet<qint32> trovati;
        ASSERT_TRUE(motore.EseguiQuery(QStringLiteral("comune")));
        // Collects the code of each hit for the shared word. A code left behind by the delete
        // would make the set larger than d alone.
        for (motore.PrimoRisultato(); !motore.FineRisultati(); motore.RisultatoSuccessivo()) {
            qint32 codice = 0, hits = 0;
            if (motore.RisultatoCorrente(codice, hits))
                trovati.insert(codice);
        }
        EXPECT_EQ(trovati, QSet<qint32>{d});
        for (const std::int32_t k : {a, copia, c}) {
            // The variable starts at 0 and must still be 0 after the search, which means that the
            // index has no entry for this code. The query for the document's own word then has to
            // fail as well.
            qint32 entry = 0;
            QString p, m;
            motore.CercaDocumento(k, entry, p, m);
            EXPECT_EQ(entry, 0) << k;
            EXPECT_FALSE(motore.EseguiQuery(QStringLiteral("parolaunica%1").arg(k))) << k;
        }
        motore.ChiudiIndice();
        motore.Rilascia();
    }

    // Nothing burnt any more: 420 with the question icon.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    Master::EliminaMasterizzati();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(420));
    // In a message box value the bits under 0x70 hold the icon, so the mask leaves the buttons out
    // of the comparison.
    EXPECT_EQ(script().last().buttons & 0x70, ui::vbQuestion);
}

TEST_F(Masterizzazione, UnflaggingClearsEveryFlagAndClosesThePhase)
{
    // A flag other than 'M' must be cleared too. With c marked 'M' by the fixture that makes two
    // documents, the number in the message.
    MainDb::DbArchivio.Execute(
        QStringLiteral("UPDATE Tdocumenti SET masterizzato = 'X' WHERE coddocumento = ?"), {d},
        db::dbFailOnError);
    Generiche::ScriviLogMaster(QStringLiteral("/media/cd"), QStringLiteral("M"));
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    Master::AnnullaFlagMasterizzati();
    script().verify();
    // Here the number has a blank on both sides, while the message after a delete has one only
    // behind it. The texts are compared exactly.
    EXPECT_EQ(script().last().text,
              MainApi::Testo(1045) + QStringLiteral(" 2 ") + MainApi::Testo(1046));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE masterizzato <> ''")), 0);
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);

    Generiche::ScriviLogMaster(QStringLiteral("/media/cd"), QStringLiteral("M"));
    // Nothing is flagged any more, so the run ends with text 420. Unlike the first run it leaves
    // the phase open, and its icon is the information one, where the delete shows a question mark
    // with the same text.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    Master::AnnullaFlagMasterizzati();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(420));
    EXPECT_EQ(script().last().buttons & 0x70, ui::vbInformation);
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);
}

} // namespace
