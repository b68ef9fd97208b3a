// The archives of the list and the maintenance commands, on real archives in temporary folders.
#include "ArchivioSuServer.h"

#include "database/ElencoArchivi.h"
#include "database/GestioneArchivi.h"
#include "database/MainDbManutenzione.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using archivio_test::ArchivioSuMotore;
using velmora::test::script;

namespace
{

// Fixture for the list of archives. It registers the test's own archive in slot 2, names its
// folder as `Master` and opens it, so each test starts with slot 2 current and can check that a
// command leaves it so, or switches away from it.
class Archivi : public ArchivioSuMotore
{
protected:
    void SetUp() override
    {
        ArchivioSuMotore::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be looked for here; otherwise the lines below would register and open an archive
        // that was not made.
        if (IsSkipped() || HasFatalFailure())
            return;
        MainApi2::CaricaElencoDatabase(QStringLiteral("I"));
        // Slot 2 and `Master` must name the same folder: the tests below count on it when they
        // treat slot 2 as the current archive.
        MainApi2::RegistraSlot(2, dati, QStringLiteral("Corrente"), QStringLiteral("1"));
        registry::saveSetting("Database", "Master", dati);
        MainApi2::AggiornaIndiceDatabase();
        apri();
    }
    // Makes the folder and gives its path without a closing slash. Tests that add one do so on
    // purpose, to check that the commands treat both forms as the same folder.
    QString cartella(const QString &nome)
    {
        const QString c = home + QLatin1Char('/') + nome;
        QDir().mkpath(c);
        return c;
    }
    // The default "missing" tells a value that was deleted from one that is stored empty.
    QString setting(const QString &k) { return registry::getSetting("Database", k, "missing"); }
};
ARCHIVIO_SU_ENTRAMBI(Archivi);

TEST_P(Archivi, CreateRegistersANewArchiveWithoutMakingItCurrent)
{
    const QString nuovo = cartella("nuovo");
    // The one message box is answered No, and the new archive is expected to show it twice:
    // `DbKey` is "0" in the registry and `SiKey` is 0 in its own Setup table.
    script().answerFolder(nuovo + '/').answerMsgBox(ui::vbNo).answerInput("Secondo");
    const int slot = MainDb::CreaNuovoArchivio();
    ASSERT_EQ(slot, 3); // the lowest free slot: 1 is the default archive, 2 the current one
    EXPECT_EQ(MainDb::FileArchivio(nuovo).size(), 4); // three databases and the index
    // The folder was answered with a closing slash, but the slot must hold the path without it.
    EXPECT_EQ(setting("DbPath" + MainApi2::Slot(slot)), nuovo);
    EXPECT_EQ(setting("DbKey" + MainApi2::Slot(slot)), "0");
    EXPECT_EQ(setting("Master"), dati);
    // The new archive is not the current one, so `DbArchivio` still reads the old one; this one
    // needs a workspace and a database of its own.
    db::Database d = db::DBEngine::CreateWorkspace().OpenDatabase(nuovo + "/velmora32.mdb");
    EXPECT_EQ(valore(d, "SELECT SiKey FROM Setup").toInt(), 0);
    d.Close();

    // A folder with an archive: refused while registered; else only on its name typed.
    script().answerFolder(nuovo).answerMsgBox(ui::vbOK);
    EXPECT_EQ(MainDb::CreaNuovoArchivio(), 0);
    const QString altro = cartella("altro");
    // The main file alone is enough for the folder to count as holding an archive, and this folder
    // is in no slot, so the typed name decides.
    QFile::copy(nuovo + "/velmora32.mdb", altro + "/velmora32.mdb");
    script().answerFolder(altro).answerInput("sbagliato");
    EXPECT_EQ(MainDb::CreaNuovoArchivio(), 0);
    script().answerFolder(altro).answerInput("altro").answerMsgBox(ui::vbYes).answerInput("Terzo");
    EXPECT_NE(MainDb::CreaNuovoArchivio(), 0);
    // The current archive's folder: silently nothing.
    script().answerFolder(dati + '/');
    EXPECT_EQ(MainDb::CreaNuovoArchivio(), 0);
}

TEST_P(Archivi, AFailedCreationLeavesNothingAndAFullListRefuses)
{
    const QString nuovo = cartella("fallito");
    // A folder in the way of velmora32.mdb makes the creation fail at the last step.
    const QString blocco = nuovo + "/velmora32.mdb";
    // The folder in the way is not empty, so neither a plain delete nor a rename over it can clear
    // it.
    ASSERT_TRUE(QDir().mkpath(blocco + "/dentro"));
    QString copia = nuovo;
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::CreaArchivio(copia, true));
    // The obstacle itself has an archive file's name and is listed; finding it alone shows that
    // what the creation had made before failing was removed.
    EXPECT_EQ(MainDb::FileArchivio(nuovo), QStringList{blocco});

    // "*" marks a free slot. Only the free ones are filled, and only in the lists in memory, so
    // the registry keeps its values.
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i)
        if (MainDb::ElencoPathArchivi[i] == "*")
            MainDb::ElencoPathArchivi[i] = MainDb::ElencoDescrArchivi[i] = "/x";
    script().answerFolder(cartella("pieno")).answerMsgBox(ui::vbOK);
    EXPECT_EQ(MainDb::CreaNuovoArchivio(), 0);
}

TEST_P(Archivi, FindRegistersWithoutSwitchingAndSetCurrentSwitches)
{
    const QString nuovo = cartella("trovato");
    QString c = nuovo;
    // This makes the files but takes no slot, which leaves the registration to the search below.
    ASSERT_TRUE(MainDb::CreaArchivio(c, false));
    // Starts as true so that false afterwards proves the search set it.
    bool era = true;
    script().answerInput("Trovato");
    const int slot = MainDb::CercaArchivio(nuovo, era);
    ASSERT_NE(slot, 0);
    EXPECT_FALSE(era);
    EXPECT_EQ(setting("Master"), dati);
    EXPECT_EQ(MainDb::CartellaDati, dati);

    ASSERT_TRUE(MainDb::ImpostaArchivioCorrente(slot));
    EXPECT_EQ(setting("Master"), nuovo);
    EXPECT_EQ(MainDb::IndiceDatabase, slot);
    EXPECT_TRUE(MainDb::StessaCartella(MainDb::PathDatabase, nuovo + "/velmora32.mdb"));
    EXPECT_TRUE(Generiche::IndicizzaChiavi);

    // A switch that fails puts everything back and the previous archive stays open.
    MainApi2::RegistraSlot(9, home + "/manca", "Manca", "1");
    // The number of messages a failed switch shows is not what is checked, so more answers than
    // needed are queued; `clear` then drops the rest before they can answer anything else.
    for (int i = 0; i < 6; ++i)
        script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ImpostaArchivioCorrente(9));
    script().clear();
    EXPECT_EQ(setting("Master"), nuovo);
    EXPECT_EQ(MainDb::IndiceDatabase, slot);
    EXPECT_TRUE(bool(MainDb::DbArchivio));
}

TEST_P(Archivi, RemoveDeletesOnlyTheArchivesFilesAndItsSlotValues)
{
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::EliminaArchivio(2)); // the current one
    EXPECT_EQ(script().last().text, MainApi::Testo(194));

    const QString nuovo = cartella("via");
    QString c = nuovo;
    ASSERT_TRUE(MainDb::CreaArchivio(c, true));
    QFile altro(nuovo + "/mio.txt");
    ASSERT_TRUE(altro.open(QIODevice::WriteOnly));
    altro.close();
    // The link sits inside the index folder and leads to the data root, which also holds the
    // current archive. A deletion that went through it would destroy that archive, hence the check
    // on velmora32.mdb below.
    QFile::link(home, nuovo + "/velmora32.in1/collegamento");
    MainApi2::RegistraSlot(5, nuovo, "Via", "1");
    registry::saveSetting("Database", "AnnoCorrente005", "2020");
    registry::saveSetting("Database", "SerieCorrente005", "A");

    // In use by another program: refused.
    {
        // The block ends the life of this workspace and database, so the second attempt finds the
        // archive free.
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.OpenDatabase(nuovo + "/velmora32.mdb");
        script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        EXPECT_FALSE(MainDb::EliminaArchivio(5));
        d.Close();
    }
    script().answerMsgBox(ui::vbYes);
    ASSERT_TRUE(MainDb::EliminaArchivio(5));
    // The folder itself stays because of mio.txt, but nothing in it counts as part of an archive
    // any more.
    EXPECT_EQ(MainDb::FileArchivio(nuovo), QStringList{});
    EXPECT_TRUE(QFile::exists(nuovo + "/mio.txt"));
    EXPECT_TRUE(QFile::exists(dati + "/velmora32.mdb")); // the link was not followed
    for (const char *k :
         {"DbPath005", "DbDesc005", "DbKey005", "AnnoCorrente005", "SerieCorrente005"})
        EXPECT_EQ(setting(k), "missing") << k;
    EXPECT_EQ(MainDb::ElencoPathArchivi[5], "*");

    // A folder that holds no archive: its files are never touched.
    MainApi2::RegistraSlot(6, nuovo, "Vuoto", "1");
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::EliminaArchivio(6));
    EXPECT_TRUE(QFile::exists(nuovo + "/mio.txt"));
}

class Manutenzione : public ArchivioSuMotore
{
protected:
    void SetUp() override
    {
        ArchivioSuMotore::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        apri();
    }
    // The rename hook outlives the test object, so an empty function is put back here; a failing
    // rename left in place would reach the tests that follow.
    void TearDown() override
    {
        MainDb::ImpostaRinomina({});
        ArchivioSuMotore::TearDown();
    }
    // Adds n documents with codes from 1000 to 1000 + n - 1, so riempi(5) ends at 1004. One
    // transaction holds them all, which spares a commit for each row, and `dbFailOnError` makes a
    // refused insert throw instead of passing unseen.
    void riempi(int n)
    {
        MainDb::SpazioLavoro.BeginTrans();
        for (int i = 0; i < n; ++i)
            MainDb::DbArchivio.Execute(
                "INSERT INTO Tdocumenti (coddocumento, titolo, path) VALUES (?, ?, ?)",
                {1000 + i, QStringLiteral("Documento %1").arg(i),
                 QStringLiteral("a/%1.txt").arg(i)},
                db::dbFailOnError);
        MainDb::SpazioLavoro.CommitTrans();
    }
};
ARCHIVIO_SU_ENTRAMBI(Manutenzione);

TEST_P(Manutenzione, CompactionKeepsEveryRowAndOpensTheArchiveAgain)
{
    riempi(3000);
    const int prima = conta("SELECT COUNT(*) FROM Tdocumenti");
    script().answerMsgBox(ui::vbYes);
    ASSERT_TRUE(MainDb::CompattaDatabase());
    EXPECT_TRUE(bool(MainDb::DbArchivio));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), prima);
    // A row is written as well as read, since an archive opened again only for reading would pass
    // the count above. Code 1 lies below those `riempi` gives.
    MainDb::DbArchivio.Execute("INSERT INTO Tdocumenti (coddocumento, titolo) VALUES (1, 'dopo')",
                               db::dbFailOnError);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), prima + 1);
}

// A folder archive's compaction writes a copy of the file beside it and renames it into place:
// what a stopped run or a failed rename leaves of that copy, and the file's own pages, are a
// folder archive's alone (a server compacts its tables where they lie, writing no file).
class ManutenzioneCartella : public Manutenzione
{
};
ARCHIVIO_SOLO_CARTELLA(ManutenzioneCartella);

TEST_P(ManutenzioneCartella, ACopyLeftBeforeIsRemovedAndAFailedRenameChangesNothing)
{
    riempi(3000);
    const int prima = conta("SELECT COUNT(*) FROM Tdocumenti");
    // A target left by a stopped run is removed first.
    QFile stale(dati + "/CmpDb32.mdb");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The content is no database, so a compaction that tried to reuse the file would fail.
    stale.write("garbage");
    stale.close();
    script().answerMsgBox(ui::vbYes);
    ASSERT_TRUE(MainDb::CompattaDatabase());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), prima);
    EXPECT_FALSE(QFile::exists(dati + "/CmpDb32.mdb"));

    // A rename that fails: the command says so and the archive is open again, as it was.
    MainDb::ImpostaRinomina([](const QString &, const QString &) { return false; });
    // Yes starts the compaction and OK closes the message about the failed rename.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::CompattaDatabase());
    EXPECT_TRUE(bool(MainDb::DbArchivio));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), prima);
    // Closed first, so that the bytes compared below are those of a file at rest.
    MainDb::ChiudiDatabase();
    QFile originale(dati + "/velmora32.mdb");
    // The file's pages, without the header's change counter that any opening moves.
    auto pagine = [&originale] {
        EXPECT_TRUE(originale.open(QIODevice::ReadOnly));
        QByteArray b = originale.readAll();
        originale.close();
        // Each mask is as long as what it covers, 4 bytes at 24 and 8 at 92, so all the other
        // bytes keep their place.
        b.replace(24, 4, "....").replace(92, 8, "........");
        return b;
    };
    const QByteArray bytes = pagine();
    // The failing hook is still set. Called directly, the compaction throws, where the command
    // returned false.
    EXPECT_THROW(MainDb::CompattaFile(originale.fileName()), db::Error);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole file.
    EXPECT_TRUE(pagine() == bytes);
    EXPECT_FALSE(QFile::exists(dati + "/CmpDb32.mdb"));
}

TEST_P(ManutenzioneCartella, CompactionKilledAtRandomAlwaysLeavesTheArchive)
{
    riempi(2000);
    // Closed before the forks, so that no child inherits an open database.
    MainDb::ChiudiDatabase();
    const QString file = dati + "/velmora32.mdb";
    // The fixed seed repeats the same delays at each run; where the kill falls in the compaction
    // still depends on the machine.
    std::mt19937 caso(13);
    // Every round works on the same file, so each compaction also meets whatever the killed one
    // before it left.
    for (int k = 0; k < 50; ++k) {
        const pid_t figlio = fork();
        if (figlio == 0) {
            // The child loops until it is killed and swallows every exception, so it can't return
            // into the test framework and run the remaining tests a second time.
            for (;;) {
                try {
                    MainDb::CompattaFile(file);
                } catch (...) {
                }
            }
        }
        // From 1 to 40 milliseconds.
        usleep(std::uniform_int_distribution<int>(1000, 40000)(caso));
        kill(figlio, SIGKILL);
        // Waits until the child is really gone, and its hold on the file with it, before the
        // archive is opened here.
        waitpid(figlio, nullptr, 0);
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.OpenDatabase(file);
        ASSERT_EQ(valore(d, "SELECT COUNT(*) FROM Tdocumenti").toInt(), 2000) << k;
        d.Close();
        ws.Close();
    }
    // One compaction left to finish must also clear away the copy a killed one may have left.
    MainDb::CompattaFile(file);
    EXPECT_FALSE(QFile::exists(dati + "/CmpDb32.mdb"));
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.OpenDatabase(file);
    EXPECT_EQ(valore(d, "SELECT COUNT(*) FROM Tdocumenti").toInt(), 2000);
    d.Close();
}

TEST_P(Manutenzione, EveryCommandIsRefusedBeforeItsQuestionWhileTheUsersWorkIsOpen)
{
    class Lavoro : public ui::Form
    {
    };
    ui::Forms::instance<Lavoro>()->setCaption(QStringLiteral("logo.jpg"));
    riempi(3);
    // This folder is not created, and the server named below is no real one: the refusal has to
    // come before either is used.
    const QString altra = home + QStringLiteral("/altra");
    const struct {
        const char *nome;
        std::function<void()> comando;
    } comandi[] = {
        {"compaction", [] { MainDb::CompattaDatabase(); }},
        {"full-text reset", [] { MainDb::AzzeraIndiceFullText(); }},
        {"empty units", [] { MainDb::EliminaDeviceVuoti(); }},
        {"dictionary", [] { MainDb::RicostruisciDizionario(); }},
        {"counters", [] { MainDb::AllineaProgressivi(); }},
        {"move to a server", [] { MainDb::SpostaArchivioSuServer(QStringLiteral("server"), {}); }},
        {"switch", [&altra] { MainDb::CambiaArchivio(altra); }},
    };
    const QString master = registry::getSetting("Database", "Master", "missing");
    for (const auto &c : comandi) {
        // Cleared at each turn, so that `shown` holds the boxes of this command alone. Exactly one
        // box means the command's own question was not asked.
        script().clear();
        script().answerMsgBox(ui::vbOK);
        c.comando();
        // The refusal alone, naming the window; the archive open as it was.
        ASSERT_EQ(script().shown().size(), 1) << c.nome;
        EXPECT_EQ(script().shown().first().text, MainApi::Testo(276) + QStringLiteral("\nlogo.jpg"))
            << c.nome;
        EXPECT_TRUE(bool(MainDb::DbArchivio)) << c.nome;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 3) << c.nome;
    }
    EXPECT_EQ(registry::getSetting("Database", "Master", "missing"), master);
    EXPECT_TRUE(MainDb::StessaCartella(MainDb::PathDatabase, dati + "/velmora32.mdb"));
}

TEST_P(Manutenzione, CountersAlignAndEmptyUnitsGo)
{
    riempi(5);
    // Puts the documents' counter far below the codes in use, so that aligning has something to
    // mend.
    MainDb::DbArchivio.Execute("UPDATE tprogressivi SET progressivo = 1 WHERE tipo = 'D'",
                               db::dbFailOnError);
    script().answerMsgBox(ui::vbYes);
    for (int i = 0; i < 8; ++i)
        script().answerMsgBox(ui::vbOK);
    ASSERT_TRUE(MainDb::AllineaProgressivi());
    script().clear();
    // The highest code in use, 1000 + 5 - 1, and not the next free one.
    EXPECT_EQ(conta("SELECT progressivo FROM tprogressivi WHERE tipo = 'D'"), 1004);
    EXPECT_TRUE(bool(MainDb::DbArchivio));

    // Registers a storage unit that no document refers to, for the command to remove.
    unita();
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    MainDb::EliminaDeviceVuoti();
    EXPECT_EQ(script().last().text, MainApi::Testo(730));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice"), 0);
}

TEST_P(Manutenzione, DictionaryRebuildGivesBackTheLinksOfIntakeAndStopsOnCancel)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(archivia(file(QStringLiteral("doc/lettera%1.txt").arg(i)),
                           QStringLiteral("Titolo numero %1").arg(i), "commento prova"),
                  0);
    // Lists each link as word and document code, sorted. Using the word's text rather than its
    // code lets two lists match even if a rebuild numbers the words differently, and a doubled
    // link would show as an extra entry.
    auto legami = [] {
        QStringList out;
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            "SELECT p.parola || ':' || c.coddocumento FROM Tcollegamenti c JOIN Tparole p ON "
            "p.codParola = c.codparola ORDER BY 1",
            QVariantList{}, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            out << rs.value(0).toString();
        return out;
    };
    const QStringList prima = legami();
    // Only the links go; the words stay in Tparole.
    MainDb::DbArchivio.Execute("DELETE FROM Tcollegamenti", db::dbFailOnError);
    script().answerMsgBox(ui::vbYes);
    int chiamate = 0;
    QStringList detti;
    MainDb::RicostruisciDizionario([&](const QString &modo, int scritti, int scartati, int totale) {
        detti << QStringLiteral("%1 %2 %3 %4").arg(modo).arg(scritti).arg(scartati).arg(totale);
        // The first call with "V" raises `chiamate` to 1, and 1 < 1 is false, which asks the
        // rebuild to stop; calls with another mode are not counted and let it go on.
        return modo != QLatin1String("V") || ++chiamate < 1;
    });
    EXPECT_EQ(chiamate, 1);
    // Stopped after the first document, the tally still closes the run.
    ASSERT_EQ(detti.size(), 2);
    EXPECT_TRUE(detti[0].startsWith(QStringLiteral("V 1 0 ")));
    // Past the mode letter, the closing call must repeat the numbers of the last progress call.
    EXPECT_EQ(detti[1], QStringLiteral("S") + detti[0].mid(1));
    script().answerMsgBox(ui::vbYes);
    // Run to its end after the stopped one, the rebuild must give the same links as the intake,
    // with none lost or doubled by the partial run.
    MainDb::RicostruisciDizionario();
    EXPECT_EQ(legami(), prima);
}

} // namespace
