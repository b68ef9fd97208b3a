// The volumes in the started program: aligning the archive to a volume's catalogue, reading the
// volumes of the volume list one by one, and importing a volume. The catalogues are made here
// from the program's empty template CDEMPTY.MDB.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "access/StatoAccesso.h"
#include "common/Folders.h"
#include "database/ArchivioServer.h"
#include "mastering/CartellaTemporanea.h"
#include "mastering/CatalogoVolume.h"
#include "mastering/Generiche.h"
#include "mastering/Masterizzazione.h"
#include "mastering/Praxo.h"
#include "mastering/Volumi.h"
#include "platform/db/Servers.h"
#include "platform/system/Volumes.h"
#include "tests/support/PgCluster.h"

#include <QFileInfo>

using namespace finestra_principale_test;

namespace
{

// Expected texts are looked up by message number when the assertion runs, so the tests compare
// with the program's own wording and not with a copy of it.
QString testo(int id)
{
    return MainApi::Testo(id);
}

// A document of a catalogue.
struct Riga {
    // The document's code in the catalogue. Aligning looks it up among the archive's codes, so the
    // tests take it from `archiviato` when the document must be found and shift it when it must be
    // missing.
    std::int32_t codice;
    QString titolo;
    // Relative to the catalogue's folder. `catalogo` also creates the file there, unless the path
    // starts with "..".
    QString path;
    QString cdprop = QStringLiteral("0");
    QString tipoprop = QStringLiteral("F");
    // In this and the next two fields, a code that has no row in the catalogue's own tables ends
    // up as 0 after an import; a code that has one is carried over by its description.
    std::int32_t sottocartella = 0;
    std::int32_t cdautore = 0;
    std::int32_t tipodocumento = 0;
    // Year, month and day as eight digits. `catalogo` stores the same text as document, creation
    // and last reading date, and "00000000" is the empty date.
    QString data = QStringLiteral("20240105");
};

// Starts the program with a CD drive labelled CD1 beside the fixed volume VOLA, with the volume
// under test in the folder VOL001 of that CD. The helpers build both sides of a comparison:
// `archiviato` fills the archive, `catalogo` writes the VOLUME.MDB that is checked against it.
// Message boxes are answered from the script queued beforehand, and programs that would be started
// are only recorded in `avviati`.
class Volumi : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        // Read after the base SetUp. The volumes must then be registered before `avvia()`, so that
        // the program already finds them when it starts.
        home = qEnvironmentVariable("VELMORA_DATA_HOME");
        QList<velmora::system::Volume> volumi =
            velmora::test::fixedVolumes(home, {QStringLiteral("VOLA")});
        // A CD in its drive.
        QDir().mkpath(home + QStringLiteral("/CD1"));
        velmora::system::Volume cd;
        // The folder has to exist by now, because canonicalFilePath() gives an empty string for a
        // path that isn't there. It also resolves links, so the mount point is a real path.
        cd.mountPoint = cd.unit = QFileInfo(home + QStringLiteral("/CD1")).canonicalFilePath();
        cd.label = QStringLiteral("CD1");
        cd.fsType = QStringLiteral("iso9660");
        cd.driveType = velmora::system::DriveCdRom;
        volumi.prepend(cd);
        // The list is captured by value because the provider is called long after SetUp has
        // returned.
        velmora::system::setVolumeProvider([volumi] { return volumi; });
        avvia();
        // Nothing is really launched: program and arguments become one line of `avviati`, and
        // `true` tells the caller that the start succeeded. The lambda holds `this`, so it is
        // usable only while the fixture lives.
        Accesso::strade().Avvia = [this](const QString &programma, const QStringList &argomenti) {
            avviati << programma + QLatin1Char(' ') + argomenti.join(QLatin1Char(' '));
            return true;
        };
        // ShellExecute reports success with a value above 32, so 42 counts as a document opened.
        Accesso::strade().ShellExecute = [this](const QString &percorso, const QString &) {
            avviati << percorso;
            return 42;
        };
        // One level below the mount point, which is why aligned and imported paths later begin
        // with "VOL001/": they are relative to the drive and not to the volume folder.
        volume = home + QStringLiteral("/CD1/VOL001");
        QDir().mkpath(volume);
    }

    void TearDown() override
    {
        // The provider is set through a free function and would outlast the fixture, so the drives
        // made up here are taken away before the base class finishes.
        velmora::system::setVolumeProvider({});
        ProgrammaAvviato::TearDown();
    }

    // A document of the archive at `path` on unit 1, with its path row unless `senzaPath`.
    static std::int32_t archiviato(const QString &titolo, const QString &path,
                                   bool senzaPath = false)
    {
        // The state before aligning is the pair unit 99 and masterizzato 'M'. A document still
        // holding both was left alone; a repointed one has the CD's unit and an empty
        // masterizzato.
        const std::int32_t k = documento(titolo);
        MainDb::DbArchivio.Execute(
            QStringLiteral("UPDATE Tdocumenti SET path = ?, masterizzato = 'M', cdunita = 99 "
                           "WHERE coddocumento = ?"),
            {path, k}, db::dbFailOnError);
        // The path row holds only the file name, with the folder given by code. Aligning needs
        // this row: a document without it is written to Error.Log and keeps its old place.
        if (!senzaPath)
            MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO TPathDocumenti (coddocumento, "
                                                      "cdunita, cdpercorso, nomefile) VALUES (?, "
                                                      "99, 1, ?)"),
                                       {k, QFileInfo(path).fileName()}, db::dbFailOnError);
        return k;
    }

    // VOLUME.MDB in `cartella` from the template, naming the archive `identita`, with `righe`
    // (and their files on the volume); `extra` runs on it afterwards.
    static void catalogo(const QString &cartella, const QString &identita, const QList<Riga> &righe,
                         const std::function<void(db::Database &)> &extra = {})
    {
        // The catalogue is rebuilt from the template on each call, so a test can call this
        // repeatedly on the same folder, as the tolerance cases do. The ASSERT inside ends only
        // this function, not the test that called it.
        QDir().mkpath(cartella);
        const QString file = cartella + QStringLiteral("/VOLUME.MDB");
        // QFile::copy never overwrites, so a catalogue left by an earlier call would make the copy
        // fail.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(common::programFolder() + QStringLiteral("/CDEMPTY.MDB"), file));
        // The copy takes over the template's permissions; a read-only template would otherwise
        // give a catalogue that can't be written.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        {
            // Opened in an inner block so that the database object is gone before its workspace is
            // closed.
            db::Database d = ws.OpenDatabase(file);
            d.Execute(QStringLiteral("INSERT INTO Tid VALUES (?, '', '', '', '')"), {identita},
                      db::dbFailOnError);
            for (const Riga &r : righe) {
                // The bound values follow the question marks and not the column list: unit, page,
                // origin and state are literals in the statement, so `r.cdautore` comes directly
                // after `r.path`. A new column must be added in the same place in both lists.
                d.Execute(
                    QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                                   "sottocartella, path, cdunita, cdautore, tipodocumento, titolo, "
                                   "dtdocumento, dtcreazione, dtultlettura, pagina, provenienza, "
                                   "masterizzato) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, 1, "
                                   "'ESTER', 'M')"),
                    {r.codice, r.cdprop, r.tipoprop, r.sottocartella, r.path, r.cdautore,
                     r.tipodocumento, r.titolo, r.data, r.data, r.data},
                    db::dbFailOnError);
                const QString sul = cartella + QLatin1Char('/') + r.path;
                // A path that climbs out of the volume gets its catalogue row but no file, so the
                // test leaves nothing outside the volume folder.
                if (!r.path.startsWith(QLatin1String("..")) &&
                    QDir().mkpath(QFileInfo(sul).path())) {
                    QFile f(sul);
                    if (f.open(QIODevice::WriteOnly))
                        f.write("contenuto");
                }
            }
            if (extra)
                extra(d);
        }
        ws.Close();
    }

    // A file that can't be opened reads as an empty string, so a log that was never written counts
    // as zero lines. Without the Text flag the "\r\n" line ends stay as they are on disk and can
    // be compared.
    static QString leggi(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Shared by the test on a file archive and the one on a server. Both call it as their last
    // step, since a failed ASSERT inside returns only from here.
    void catalogoScrittoEControllato();

    // The data folder of this test run; the simulated CD lies directly below it.
    QString home;
    QString volume;
    // One entry for each start of a program or opening of a document, in order. The tests don't
    // empty it, so its size counts the launches since the start of the test.
    QStringList avviati;
};

// --- Where a catalogue's path lies on the volume ---

TEST(PosizioneNelVolume, AStoredPathIsRelativeToTheVolumeWithOrWithoutItsLeadingSeparator)
{
    // A stored path and the place expected for it below "/vol".
    struct Caso {
        const char *path;
        const char *posto; // empty: passed over
    };
    // Only one leading separator is dropped and the rest stays as stored, so "\docs\a.txt" keeps
    // its inner backslash. Two leading separators mean a network share and are passed over, as are
    // a drive letter, even behind a separator, and a path that names nothing. "/docs/../../a.txt"
    // goes down one level and up two, which ends outside the volume although it starts inside.
    const Caso casi[] = {
        {"docs/a.txt", "/vol/docs/a.txt"},
        {"/docs/a.txt", "/vol/docs/a.txt"}, // as archiving stores it
        {"\\docs\\a.txt", "/vol/docs\\a.txt"},
        {"", ""},
        {"/", ""},
        {"//server/share/a.txt", ""},
        {"\\\\server\\share", ""},
        {"C:\\a.txt", ""},
        {"/C:/a.txt", ""},
        {"../a.txt", ""},
        {"/docs/../../a.txt", ""},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Master::PosizioneNelVolume(QStringLiteral("/vol"), QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.posto))
            << c.path;
}

// Uses real folders and links, since the text of a path alone can't show where a link leads.
TEST(PosizioneNelVolume, APlaceIsInsideTheVolumeWhereItsLinksLeadEvenBeforeTheFileIsThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString volume = dir.filePath(QStringLiteral("VOL001"));
    const QString fuori = dir.filePath(QStringLiteral("fuori"));
    for (const QString &c : {volume + QStringLiteral("/docs"), fuori})
        ASSERT_TRUE(QDir().mkpath(c));
    // The temporary object creates an empty file and closes it at the end of the statement. With
    // it, the link out of the volume is tried with a target that exists and with one that doesn't.
    QFile(fuori + QStringLiteral("/esiste.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(fuori, volume + QStringLiteral("/link")));
    // The first argument is the target, the second the link. The target "manca" is never created,
    // so this link stays broken.
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("manca")), volume + QStringLiteral("/rotto")));
    ASSERT_TRUE(QFile::link(volume + QStringLiteral("/docs"), volume + QStringLiteral("/alias")));
    struct Caso {
        const char *path;
        bool dentro;
    };
    // "link/../docs/x.txt" shows why the text can't simply be shortened: that would give
    // "docs/x.txt", inside the volume. On disk "link" leads to "fuori", its ".." is the temporary
    // folder, and the file would land in a "docs" beside the volume. The last case has every
    // folder in place and is refused for the line break in its name.
    const Caso casi[] = {
        {"docs/nuovo.txt", true},       // not there yet, in a folder of the volume
        {"nuova/cartella/x.txt", true}, // nothing of it there yet
        {"alias/x.txt", true},          // a link that stays inside
        {"link/esiste.txt", false},
        {"link/nuovo.txt", false}, // through a link out, to a file not there yet
        {"link/sotto/nuovo.txt", false},
        {"link/../docs/x.txt", false}, // ".." after a link climbs from where the link leads
        {"rotto/x.txt", false},        // a link that leads nowhere
        {"docs/a\nb.txt", false},
    };
    for (const Caso &c : casi) {
        const QString path = QString::fromLatin1(c.path);
        // An accepted path comes back as it was given, below the volume: "alias/x.txt" is not
        // rewritten to the "docs" folder it leads to. A refused one gives an empty string.
        EXPECT_EQ(Master::PosizioneNelVolume(volume, path),
                  c.dentro ? volume + QLatin1Char('/') + path : QString())
            << c.path;
    }
}

// --- Writing a volume's catalogue ---

// Writes a catalogue of two of three documents and checks it; on whichever engine the archive
// is.
void Volumi::catalogoScrittoEControllato()
{
    QString cdprop, tipo;
    // Fills `cdprop` and `tipo` with the new folder's key, which the subfolder and the two
    // documents below need.
    ASSERT_TRUE(MainDb::NuovaCartella(cdprop, tipo, QStringLiteral("Clienti")));
    const std::int32_t marzo =
        MainDb::NuovaSottoCartella(QStringLiteral("Marzo"), tipo, cdprop, true);
    const std::int32_t rossi = MainDb::NuovoAutore(QStringLiteral("Rossi"));
    const std::int32_t fattura = MainDb::NuovoTipoDocumento(QStringLiteral("Fattura"));
    const std::int32_t a = archiviato(QStringLiteral("Fattura A"), QStringLiteral("docs/a.txt"));
    const std::int32_t b = archiviato(QStringLiteral("Fattura B"), QStringLiteral("docs/b.txt"));
    // The third document is archived like the others but gets no row in `appodoc`, so it must not
    // reach the catalogue.
    const std::int32_t fuori = archiviato(QStringLiteral("Altro"), QStringLiteral("docs/c.txt"));
    MainDb::DbArchivio.Execute(
        QStringLiteral("UPDATE Tdocumenti SET cdprop = ?, tipoprop = ?, sottocartella = ?, "
                       "cdautore = ?, tipodocumento = ? WHERE coddocumento IN (?, ?)"),
        {cdprop, tipo, marzo, rossi, fattura, a, b}, db::dbFailOnError);
    // Gives the first document a comment, read back from the catalogue further down.
    ASSERT_TRUE(
        MainDb::IndicizzaTesto(a, QStringLiteral("pagata"), QStringLiteral("C"), false, false));
    // `appodoc` is how the caller tells ScriviCatalogoVolume which documents to write: one code
    // per row, in the work database. The table has to exist and be filled before the call.
    MainDb::DbAppoggio.Execute(QStringLiteral("CREATE TABLE appodoc (coddocumento LONG "
                                              "CONSTRAINT Primarykey PRIMARY KEY)"));
    for (const std::int32_t k : {a, b})
        MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO appodoc VALUES (?)"), {k},
                                   db::dbFailOnError);
    // Quotes in the folder's name reach no statement's text.
    const QString cartella = home + QStringLiteral("/CD1/l'archivio \"2\"");
    QDir().mkpath(cartella);
    Master::ScriviCatalogoVolume(cartella);

    Master::CatalogoVolume catalogo(cartella);
    // A catalogue is identified by the data folder of the archive that wrote it. Aligning compares
    // this to tell its own catalogue from a foreign one.
    EXPECT_EQ(Master::IdentitaCatalogo(catalogo.Database()), MainDb::CartellaDati);
    const QList<Master::DocumentoImport> documenti = Master::DocumentiImport(catalogo.Database());
    ASSERT_EQ(documenti.size(), 2);
    // The documents come back with descriptions in place of codes, which shows that the rows they
    // refer to were copied along with them.
    for (const Master::DocumentoImport &d : documenti) {
        EXPECT_EQ(d.cartella, QStringLiteral("Clienti"));
        EXPECT_EQ(d.sottocartella, QStringLiteral("Marzo"));
        EXPECT_EQ(d.autore, QStringLiteral("Rossi"));
        EXPECT_EQ(d.tipo, QStringLiteral("Fattura"));
    }
    EXPECT_NE(documenti.first().codice, fuori);
    QString commento;
    EXPECT_TRUE(MainDb::LeggiCommento(a, commento, catalogo.Database()));
    EXPECT_EQ(commento, QStringLiteral("pagata"));
    // One folder, one subfolder, one type, one author and one comment make 5. The two documents
    // share the first four, so copying them once per document would give 4 x 2 + 1 = 9.
    db::Recordset righe = catalogo.Database().OpenRecordset(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM Tnomi) + (SELECT COUNT(*) FROM "
                       "TsottoCartella) + (SELECT COUNT(*) FROM TTipodoc) + (SELECT COUNT(*) "
                       "FROM Tautori) + (SELECT COUNT(*) FROM Tcommenti)"),
        QVariantList{}, db::dbOpenSnapshot);
    EXPECT_EQ(righe.value(0).toInt(), 5); // each once
}

TEST_F(Volumi, AVolumesCatalogueHoldsItsDocumentsAndWhatTheyUse)
{
    catalogoScrittoEControllato();
}

// On a server the work database attaches no file: the rows reach the catalogue through the layer.
TEST_F(Volumi, AVolumesCatalogueOfAnArchiveOnAServerHoldsTheSame)
{
    VELMORA_REQUIRE_PG(pg);
    const QString server =
        MainDb::NomeServer(pg->socketDir, pg->port, QStringLiteral("volumi"), pg->user);
    // The archive is closed before its data folder is moved to the server and opened again
    // afterwards, so that everything that follows works on the moved data.
    MainDb::ChiudiDatabase();
    script().answerMsgBox(ui::vbYes); // the server's first connection, confirmed
    MainDb::PreparaDatabaseServer(server);
    MainDb::SpostaCartellaSuServer(MainDb::CartellaDati, server, {});
    ASSERT_TRUE(MainDb::ApriDatabase());
    // Makes sure the work database is on the server too; otherwise the check below would merely
    // repeat the case of a file archive.
    ASSERT_TRUE(db::IsServerLink(MainDb::PathAppo));
    catalogoScrittoEControllato();
}

// --- Aligning ---

TEST_F(Volumi, AligningChecksTheCatalogueWithinItsTolerance)
{
    // How the check ends, named after the message shown: refused with 800 for missing documents,
    // refused with 802 for differing paths, 803 shown before the final question 804, or 804
    // straight away.
    enum Esito { Rifiuto800, Rifiuto802, Domanda803, Diretto };
    // One catalogue compared with an archive made for it. The two position lists say where they
    // disagree.
    struct Caso {
        const char *nome;
        bool estraneo;       // the catalogue names another archive
        int documenti;       // in the catalogue, every one archived ...
        QList<int> mancanti; // ... except these (positions from 0) ...
        QList<int> diversi;  // ... and these with another path
        Esito esito;
        int righeLog; // lines of Tolleranza.Log
    };
    // For the archive's own catalogue the limits are 2 differing paths and 10 missing documents,
    // and only the first 20 rows are examined: positions 20, 21 and 22 would be one mismatch too
    // many, yet leave no line in the log. A foreign catalogue of five is judged more strictly,
    // with refusal at two mismatches. Missing documents within the limit are logged but don't
    // bring up 803, as the case with 10 of them shows.
    const QList<Caso> casi = {
        {"own, 25: a third mismatch refuses", false, 25, {}, {0, 5, 19}, Rifiuto802, 3},
        {"own, 25: two mismatches are let through", false, 25, {}, {3, 7}, Domanda803, 2},
        {"own, 25: beyond the first 20 nothing is examined",
         false,
         25,
         {},
         {20, 21, 22},
         Diretto,
         0},
        {"own, 15: more than 10 missing refuses",
         false,
         15,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {},
         Rifiuto800,
         11},
        {"own, 15: 10 missing are let through",
         false,
         15,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {},
         Diretto,
         10},
        {"foreign, 5: three missing refuse", true, 5, {0, 2, 4}, {}, Rifiuto800, 3},
        {"foreign, 5: two mismatches refuse", true, 5, {}, {1, 3}, Rifiuto802, 2},
        {"foreign, 5: one mismatch is let through", true, 5, {}, {2}, Domanda803, 1},
        {"own, every path equal", false, 8, {}, {}, Diretto, 0},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from an empty archive, because the count of documents at the end of the
        // loop must match this case alone.
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Tdocumenti"));
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM TPathDocumenti"));
        QList<Riga> righe;
        for (int i = 0; i < caso.documenti; ++i) {
            const QString path = QStringLiteral("docs/d%1.txt").arg(i);
            // For a mismatch the archive gets the other path while the catalogue keeps `path`; the
            // code is the same on both sides.
            std::int32_t k = archiviato(
                QStringLiteral("Doc %1").arg(i),
                caso.diversi.contains(i) ? QStringLiteral("altrove/d%1.txt").arg(i) : path);
            // Only the code in the catalogue is shifted, out of the range of the archived ones.
            // The document itself stays in the archive, so the final count is unaffected.
            if (caso.mancanti.contains(i))
                k += 100000;
            righe.append({k, QStringLiteral("Doc %1").arg(i), path});
        }
        catalogo(volume, caso.estraneo ? QStringLiteral("/altro/archivio") : MainDb::CartellaDati,
                 righe);
        const QString identita =
            caso.estraneo ? QStringLiteral("/altro/archivio") : MainDb::CartellaDati;
        // No at 803 doesn't stop the aligning, it goes on to 804; that case therefore needs a
        // second answer. No at 804 ends it without changes.
        script().answerMsgBox(ui::vbNo); // the refusal's list, 803, or 804
        if (caso.esito == Domanda803)
            script().answerMsgBox(ui::vbNo);
        // Passed by reference and normalised by the call, so it needs a variable of its own for
        // each case.
        QString cartella = volume + QLatin1Char('/');
        EXPECT_FALSE(Praxo::AllineaVolume(cartella));
        script().verify();
        EXPECT_EQ(cartella, volume); // the closing "/" is gone from the caller's variable too
        const QString a = QStringLiteral("\n");
        switch (caso.esito) {
        case Rifiuto800:
            EXPECT_EQ(script().last().text,
                      testo(799) + a + testo(800) + a + identita + a + testo(801));
            // The mask 0x70 keeps only the icon bits of the message box style, so the check
            // doesn't depend on which buttons are shown.
            EXPECT_EQ(script().last().buttons & 0x70, ui::vbExclamation);
            break;
        case Rifiuto802:
            EXPECT_EQ(script().last().text,
                      testo(799) + a + testo(802) + a + identita + a + testo(801));
            EXPECT_EQ(script().last().buttons & 0x70, ui::vbQuestion);
            break;
        case Domanda803:
            // The last box is 804, so 803 is the one before it.
            EXPECT_EQ(script().shown().at(script().shown().size() - 2).text, testo(803));
            EXPECT_EQ(script().last().text, testo(804));
            break;
        case Diretto:
            EXPECT_EQ(script().last().text, testo(804));
            break;
        }
        // The log must start afresh with each aligning: the second case leaves two lines and the
        // third expects none.
        const QString log = leggi(common::dataHome() + QStringLiteral("/Tolleranza.Log"));
        EXPECT_EQ(log.count(QStringLiteral("\r\n")), caso.righeLog);
        if (caso.righeLog > 0) {
            EXPECT_TRUE(log.startsWith(testo(1047) + QStringLiteral(" Doc "))) << log.toStdString();
        }
        // Whether refused or declined, no document may have lost its 'M'.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE masterizzato = "
                                       "'M'")),
                  caso.documenti);
        // Empties the record of shown boxes, so the next case looks only at its own.
        script().clear();
    }
    EXPECT_TRUE(avviati.isEmpty());
}

// Runs the same aligning twice, first declined at the last question and then confirmed, to show
// what each answer leaves behind.
TEST_F(Volumi, AligningRepointsTheDocumentsOnlyWhenConfirmed)
{
    const std::int32_t a = archiviato(QStringLiteral("Fattura A"), QStringLiteral("docs/a.txt"));
    const std::int32_t b = archiviato(QStringLiteral("Fattura B"), QStringLiteral("docs/b.txt"));
    // Archived without its path row: it passes the check against the catalogue but can't be
    // repointed, and so supplies the one line of the error log.
    const std::int32_t c =
        archiviato(QStringLiteral("Fattura C"), QStringLiteral("docs/c.txt"), true);
    catalogo(volume, MainDb::CartellaDati,
             {{a, QStringLiteral("Fattura A"), QStringLiteral("docs/a.txt")},
              {b, QStringLiteral("Fattura B"), QStringLiteral("docs/b.txt")},
              {c, QStringLiteral("Fattura C"), QStringLiteral("docs/c.txt")}});
    // Records a mastering phase first, so that the test can see it stay open after a No and close
    // after a Yes.
    Generiche::ScriviLogMaster(QStringLiteral("/media/cd"), QStringLiteral("M"));
    const int unitaPrima = conta(QStringLiteral("SELECT COUNT(*) FROM Tdevice"));

    // 804 Yes, the new unit's description, the errors not shown, then No at 1020.
    script()
        .answerMsgBox(ui::vbYes)
        .answerInput(QStringLiteral("Il mio CD"))
        .answerMsgBox(ui::vbNo)
        .answerMsgBox(ui::vbNo);
    QString cartella = volume;
    EXPECT_FALSE(Praxo::AllineaVolume(cartella));
    script().verify();
    EXPECT_EQ(script().last().text, testo(1020));
    EXPECT_EQ(script().shown().at(script().shown().size() - 2).text, testo(1019));
    // No at 1020 leaves all three documents as they were, including the two that could have been
    // moved.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE masterizzato = 'M' "
                                   "AND cdunita = 99 AND path LIKE 'docs/%'")),
              3);
    // The new unit stays even though the documents were not repointed. This is why the second run
    // doesn't ask for a description again.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdevice")), unitaPrima + 1);
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);
    // The whole file is compared, so the two documents that have a path row must not appear in it.
    EXPECT_EQ(leggi(common::dataHome() + QStringLiteral("/Error.Log")),
              QStringLiteral("Fattura C") + testo(984) + QStringLiteral("\r\n"));

    // Yes at every question, the errors shown: the unit is known now.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes);
    // Three answers are enough this time, against four in the first run, because the unit's
    // description is no longer asked for.
    EXPECT_TRUE(Praxo::AllineaVolume(cartella));
    script().verify();
    // The first run answered No to showing the errors, so the single launch belongs to this one.
    ASSERT_EQ(avviati.size(), 1);
    EXPECT_TRUE(avviati.first().endsWith(common::dataHome() + QStringLiteral("/Error.Log")));
    const int cd = conta(QStringLiteral("SELECT cdunita FROM Tdevice WHERE unita = 'CD' AND "
                                        "label = 'CD1' AND provenienza = 'A'"));
    ASSERT_GT(cd, 0);
    // "docs/a.txt" in the catalogue becomes "VOL001/docs/a.txt", counted from the root of the CD,
    // and the emptied masterizzato marks the document as no longer waiting.
    for (const auto &[k, file] : {std::pair{a, "a.txt"}, std::pair{b, "b.txt"}}) {
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ? "
                                       "AND cdunita = ? AND path = ? AND masterizzato = ''"),
                        {k, cd, QStringLiteral("VOL001/docs/") + QLatin1String(file)}),
                  1)
            << file;
        // The path row must move together with the document: same unit, and a folder code that
        // leads to the matching entry in Tpercorsi. The two places would otherwise name different
        // files.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TPathDocumenti p, Tpercorsi t WHERE "
                                       "p.coddocumento = ? AND p.cdunita = ? AND t.cdpercorso = "
                                       "p.cdpercorso AND t.percorso LIKE 'VOL001/docs%'"),
                        {k, cd}),
                  1)
            << file;
    }
    // The document without its path row keeps everything.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ? AND "
                                   "cdunita = 99 AND masterizzato = 'M'"),
                    {c}),
              1);
    // One document that couldn't be repointed doesn't keep the phase open.
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
}

TEST_F(Volumi, AligningOrImportingACatalogueWithoutDocumentsChangesNothing)
{
    catalogo(volume, MainDb::CartellaDati, {});
    Generiche::ScriviLogMaster(QStringLiteral("/media/cd"), QStringLiteral("M"));
    // One answer for each of the two calls: both stop at message 420, before any question about a
    // unit.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    QString cartella = volume;
    EXPECT_FALSE(Praxo::AllineaVolume(cartella));
    EXPECT_EQ(script().last().text, testo(420));
    EXPECT_FALSE(Praxo::ImportaVolume(volume));
    script().verify();
    EXPECT_EQ(script().last().text, testo(420));
    // A catalogue with nothing in it must not count as the end of the mastering phase.
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);
}

TEST_F(Volumi, AligningADamagedOrMissingCatalogueSaysWhyAndChangesNothing)
{
    // 4096 equal bytes give a file that exists and has a plausible size but isn't a database, so
    // the failure comes from opening it and not from looking for it.
    QFile f(volume + QStringLiteral("/VOLUME.MDB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    // Closed before the call so that the bytes are on disk when the catalogue is opened.
    f.close();
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    QString cartella = volume;
    EXPECT_FALSE(Praxo::AllineaVolume(cartella));
    QString altra = home + QStringLiteral("/manca");
    EXPECT_FALSE(Praxo::AllineaVolume(altra));
    script().verify();
    // One message for each call, the damaged catalogue and the missing folder.
    EXPECT_EQ(script().shown().size(), 2);
}

// --- Reading the volumes of the volume list ---

TEST_F(Volumi, ReadingTheVolumesAsksAgainForARefusedVolumeUntilCancel)
{
    const std::int32_t a = archiviato(QStringLiteral("Fattura A"), QStringLiteral("docs/a.txt"));
    // Foreign identity and codes the archive doesn't have: with both documents missing the check
    // must refuse this volume.
    catalogo(volume, QStringLiteral("/altro"),
             {{a + 7, QStringLiteral("X"), QStringLiteral("x.txt")},
              {a + 8, QStringLiteral("Y"), QStringLiteral("y.txt")}});
    // Writes the volume list as the reading expects it: a status line, the number of volumes, then
    // one path per line. The file is closed when the lambda returns, before LeggiVolumi opens it.
    auto elenco = [](const QByteArray &righe) {
        QFile f(Master::CartellaTemporanea() + QStringLiteral("/volumes.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(righe);
    };
    // On a CD, in the program's language.
    MainApi::BaseLingua = 5000;
    // The list below gives the path in quotes with a "/" at its end, while the prompt shows it in
    // capitals without either. "1/1" is the volume's position and the number of volumes.
    const QString domanda = QStringLiteral("Reading volume 1/1\n Unit:") + volume.toUpper();

    // No import.txt yet: ControllaFile says so and the volume is asked for again.
    elenco("1\r\n1\r\n\"" + volume.toUtf8() + "/\"\r\n");
    // OK to the prompt, OK to the message about the absent file, Cancel when the prompt returns.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbCancel);
    Praxo::LeggiVolumi();
    script().verify();
    ASSERT_EQ(script().shown().size(), 3);
    EXPECT_EQ(script().shown().at(0).text, domanda);
    EXPECT_EQ(script().shown().at(2).text, domanda);

    // The check refuses the foreign volume: asked again, Cancel ends the reading.
    QFile import(volume + QStringLiteral("/import.txt"));
    // Opening for writing creates the file. It stays empty: being there is enough to get past
    // ControllaFile to the check of the catalogue.
    ASSERT_TRUE(import.open(QIODevice::WriteOnly));
    import.close();
    script().clear();
    script()
        .answerMsgBox(ui::vbOK)      // the volume
        .answerMsgBox(ui::vbNo)      // the refusal's list
        .answerMsgBox(ui::vbCancel); // the volume again
    Praxo::LeggiVolumi();
    script().verify();
    ASSERT_EQ(script().shown().size(), 3);
    // The second box is the refusal from the aligning check, so the reading did go past import.txt
    // this time.
    EXPECT_TRUE(script().shown().at(1).text.startsWith(testo(799)));
    EXPECT_EQ(script().last().text, domanda);

    // Status 0: 719 and 560, No ends it; a list of no volume asks nothing.
    script().clear();
    // With status 0 the volume named in the list is not asked for, and the one box shown is the
    // failure message.
    elenco("0\r\n1\r\n" + volume.toUtf8() + "\r\n");
    script().answerMsgBox(ui::vbNo);
    Praxo::LeggiVolumi();
    elenco("1\r\n0\r\n");
    Praxo::LeggiVolumi();
    script().verify();
    // One box for both readings together: the second list, with a count of 0, adds none.
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_EQ(script().last().text, testo(719) + QStringLiteral("\n") + testo(560));
}

// --- Importing ---

TEST_F(Volumi, ImportingAddsTheDocumentsOnceAndPassesThemOverTheSecondTime)
{
    // The codes C7, 5, 3 and 1002 mean something only inside the catalogue, where the rows
    // inserted below give them their names. The import has to carry the names over and find or
    // make the archive's own codes.
    Riga f1{101, QStringLiteral("Fattura 1"), QStringLiteral("docs/f1.txt")};
    f1.cdprop = QStringLiteral("C7");
    f1.sottocartella = 5;
    f1.cdautore = 3;
    f1.tipodocumento = 1002;
    f1.data = QStringLiteral("20230704");
    // No author, no type and no subfolder in the catalogue's tables, no date.
    Riga f2{102, QStringLiteral("Fattura 2"), QStringLiteral("docs/f2.txt")};
    f2.cdprop = QStringLiteral("C7");
    f2.sottocartella = 9;
    f2.cdautore = 4;
    f2.data = QStringLiteral("00000000");
    // A place outside the volume folder.
    const Riga fuori{103, QStringLiteral("Fuori"), QStringLiteral("../fuori.txt")};
    catalogo(volume, QStringLiteral("/altro"), {f1, f2, fuori}, [](db::Database &d) {
        // These statements name no columns, so the values must stand in the column order of the
        // template's tables.
        for (const char *sql : {"INSERT INTO Tnomi VALUES ('Clienti', 'C7', 'F')",
                                "INSERT INTO TsottoCartella VALUES ('Marzo', 'C7', 'F', 5)",
                                "INSERT INTO Tautori VALUES (3, 'Rossi')",
                                "INSERT INTO TTipodoc VALUES ('Fatture', 1002, '', 'Fattura')",
                                "INSERT INTO Tcommenti VALUES (101, 0, 'pagata in contanti')"})
            d.Execute(QString::fromLatin1(sql), db::dbFailOnError);
    });
    Generiche::ScriviLogMaster(QStringLiteral("/media/cd"), QStringLiteral("M"));
    // The first number is the documents imported, the second those passed over. Each `arg` fills
    // the lowest marker left, so `arg(2).arg(1)` reads as 2 imported and 1 passed over.
    const QString totali =
        testo(596) + QStringLiteral(" %1\n") + testo(699) + QStringLiteral(" %2");
    const QString errori = testo(719) + QStringLiteral("\n") + testo(720);

    script()
        .answerInput(QStringLiteral("Il mio CD")) // the new unit, asked once
        .answerMsgBox(ui::vbOK)                   // the totals
        .answerMsgBox(ui::vbNo);                  // the error list
    // The trailing separator must make no difference; the second import below passes the folder
    // without it.
    EXPECT_TRUE(Praxo::ImportaVolume(volume + QLatin1Char('/')));
    script().verify();
    ASSERT_EQ(script().shown().size(), 3);
    EXPECT_EQ(script().shown().at(1).text, totali.arg(2).arg(1));
    EXPECT_EQ(script().last().text, errori);
    // Only the document outside the volume is listed. The missing author and subfolder of the
    // second document are no errors, they fall back to code 0.
    EXPECT_EQ(leggi(common::dataHome() + QStringLiteral("/Error.Txt")),
              testo(984) + QStringLiteral(" ../fuori.txt\r\n"));
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);

    const int cd = conta(QStringLiteral("SELECT cdunita FROM Tdevice WHERE unita = 'CD' AND "
                                        "label = 'CD1' AND provenienza = 'A' AND descrizione = "
                                        "'Il mio CD'"));
    ASSERT_GT(cd, 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Clienti'")), 1);
    // The joins go from the document through the archive's codes to the descriptions, so the test
    // holds whatever codes the import has assigned. All three dates come from the catalogue and
    // not from the day of the import.
    EXPECT_EQ(
        conta(QStringLiteral(
                  "SELECT COUNT(*) FROM Tdocumenti d, Tnomi n, TSottoCartella s, TAutori a, "
                  "Ttipodoc t WHERE d.titolo = 'Fattura 1' AND n.cdprop = d.cdprop AND n.tipo "
                  "= d.tipoprop AND n.descrizione = 'Clienti' AND s.scartella = d.sottocartella "
                  "AND s.descrizione = 'Marzo' AND a.cdautore = d.cdautore AND a.descrizione = "
                  "'Rossi' AND t.tipodocumento = d.tipodocumento AND t.shdescrizione = "
                  "'Fattura' AND d.dtdocumento = '20230704' AND d.dtcreazione = '20230704' AND "
                  "d.dtultlettura = '20230704' AND d.cdunita = ? AND d.path = "
                  "'VOL001/docs/f1.txt'"),
              {cd}),
        1);
    // DEFAULT author, type and subfolder: code 0; the empty date carried over.
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT COUNT(*) FROM Tdocumenti d, Tnomi n WHERE d.titolo = 'Fattura 2' AND "
                  "n.cdprop = d.cdprop AND n.descrizione = 'Clienti' AND d.sottocartella = 0 AND "
                  "d.cdautore = 0 AND d.tipodocumento = 0 AND d.dtdocumento = '00000000' AND "
                  "d.dtcreazione = '00000000'")),
              1);
    QString commento;
    // The document has a code of the archive, which need not be the catalogue's 101, so it is
    // found by title.
    const int k1 = conta(QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE titolo = "
                                        "'Fattura 1'"));
    ASSERT_TRUE(MainDb::LeggiCommento(k1, commento));
    EXPECT_EQ(commento, QStringLiteral("pagata in contanti"));
    // The comment is indexed as well as stored: one of its words must lead back to the document.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tcollegamenti c, Tparole p WHERE "
                                   "c.coddocumento = ? AND p.codparola = c.codparola AND "
                                   "p.parola = 'contanti'"),
                    {k1}),
              1);

    // Again: every document is there already.
    const int documenti = conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"));
    // No answer for a unit description, since the first import has already registered the CD. Yes
    // opens the error list, which is the only launch of the test.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes);
    EXPECT_TRUE(Praxo::ImportaVolume(volume));
    script().verify();
    // 0 imported and 3 passed over: the two that are already in the archive and the one outside
    // the volume.
    EXPECT_EQ(script().shown().at(script().shown().size() - 2).text, totali.arg(0).arg(3));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), documenti);
    ASSERT_EQ(avviati.size(), 1);
    EXPECT_TRUE(avviati.first().endsWith(common::dataHome() + QStringLiteral("/Error.Txt")));
}

TEST_F(Volumi, ADocumentWhoseWordsCannotBeIndexedIsListedButAsksNothing)
{
    catalogo(volume, QStringLiteral("/altro"),
             {{101, QStringLiteral("Fattura"), QStringLiteral("docs/f.txt")}});
    // The words' counter is at its end: the file name's new word cannot be stored.
    MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM tprogressivi WHERE tipo = 'P'"));
    // 2147483647 is the largest signed 32-bit value, so the next code for a word would overflow.
    // The old counter row is deleted first, which leaves this as the only one of type 'P'.
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO tprogressivi (tipo, progressivo) VALUES ('P', 2147483647)"));
    script()
        .answerInput(QStringLiteral("Il mio CD"))
        .answerMsgBox(ui::vbOK)  // the counter's overflow
        .answerMsgBox(ui::vbOK)  // no code for the word
        .answerMsgBox(ui::vbOK); // the totals
    // The import still reports success; the document that failed is counted as passed over.
    EXPECT_TRUE(Praxo::ImportaVolume(volume));
    script().verify();
    // The totals are the last box. Unlike in the previous test, no question about opening the
    // error list follows, though Error.Txt has been written.
    EXPECT_EQ(script().last().text,
              testo(596) + QStringLiteral(" 0\n") + testo(699) + QStringLiteral(" 1"));
    const QString errori = leggi(common::dataHome() + QStringLiteral("/Error.Txt"));
    // The line starts with message 531 and not with 984, the one used for a place outside the
    // volume.
    EXPECT_TRUE(errori.startsWith(testo(531))) << errori.toStdString();
    EXPECT_TRUE(errori.endsWith(QStringLiteral(" docs/f.txt\r\n"))) << errori.toStdString();
    // A document whose words can't be stored must leave no row behind, or it would be in the
    // archive without its index.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE path LIKE '%f.txt'")), 0);
    EXPECT_TRUE(avviati.isEmpty());
}

} // namespace
