// Opening, upgrading, linking, closing and reopening an archive made from the templates.
#include "database/tests/ArchivioSuServer.h"

#include "common/Generiche.h"
#include "database/Schema.h"
#include "platform/ui/Forms.h"

#include <QDirIterator>

#include <fcntl.h>
#include <unistd.h>

using namespace archivio_test;

// Every test on a folder archive and on a server archive.
class Apertura : public ArchivioSuMotore
{
};
ARCHIVIO_SU_ENTRAMBI(Apertura);

namespace
{

const QStringList kCollegate = {
    "EXPORT",          "TDocumenti",    "Tnomi",          "TAutori",   "Ttipodoc",    "Tdevice",
    "TParole",         "TCollegamenti", "TSottoCartella", "TLink",     "Progressivi", "Protocolli",
    "Dati_Aggiuntivi", "Tcommenti",     "TPathDocumenti", "TfullText", "Immagini"};

int righeVersione()
{
    return Archivio::valore(MainDb::DbArchivio, "SELECT COUNT(*) FROM TVersion").toInt();
}

// A window that shows the archive's rows; it notes whether the archive was open as it unloaded.
bool gApertoAllaChiusura = false;
class Righe : public ui::Form
{
public:
    Righe() { setRole(ui::FormRole::ArchiveRows); }
    int rifiuta = 0;

protected:
    void Form_QueryUnload(int &Cancel, int) override { Cancel = rifiuta; }
    void Form_Unload(int &) override { gApertoAllaChiusura = bool(MainDb::DbArchivio); }
};
class Lavoro : public ui::Form
{
};

} // namespace

TEST_P(Apertura, AnOldArchiveGainsTheUpgradeTablesAndOneVersionRow)
{
    // The template holds none of the seven tables, as archives of older versions.
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.OpenDatabase(dati + "/velmora32.mdb");
        for (const QString &t : Schema::upgradeTables())
            ASSERT_FALSE(Schema::tableExists(d, t)) << t.toStdString();
        ws.Close();
    }
    apri();
    for (const QString &t : Schema::upgradeTables())
        EXPECT_TRUE(Schema::tableExists(MainDb::DbArchivio, t)) << t.toStdString();
    EXPECT_TRUE(Schema::indexExists(MainDb::DbArchivio, "Dati_Aggiuntivi", "Index5"));
    EXPECT_TRUE(Schema::indexExists(MainDb::DbArchivio, "TfullText", "Index1"));
    EXPECT_EQ(righeVersione(), 1);
    EXPECT_EQ(valore(MainDb::DbArchivio, "SELECT numver FROM TVersion").toString(),
              db::DBEngine::Version().left(10));

    // A current archive is left alone.
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    apri();
    EXPECT_EQ(righeVersione(), 1);
    bool modificato = false;
    EXPECT_TRUE(MainDb::AggiornaStruttura(false, modificato));
    EXPECT_FALSE(modificato);
    EXPECT_EQ(righeVersione(), 1);

    // The forced run adds a row and reports no change.
    modificato = true;
    EXPECT_TRUE(MainDb::AggiornaStruttura(true, modificato));
    EXPECT_FALSE(modificato);
    EXPECT_EQ(righeVersione(), 2);
}

TEST_P(Apertura, APartlyUpgradedArchiveIsCompletedAtTheNextOpening)
{
    // TVersion exists (the old check stopped there) but Setup and an index of TLink are missing.
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.OpenDatabase(dati + "/velmora32.mdb");
        for (const QString &t : Schema::upgradeTables())
            if (t != "Setup")
                Schema::createUpgradeTable(d, t);
        d.Execute("DROP INDEX Index1 ON TLink");
        ws.Close();
    }
    apri();
    EXPECT_TRUE(Schema::tableExists(MainDb::DbArchivio, "Setup"));
    EXPECT_TRUE(Schema::indexExists(MainDb::DbArchivio, "TLink", "Index1"));
    EXPECT_EQ(righeVersione(), 1);
}

TEST_P(Apertura, AnUpgradeThatCannotCompleteWarnsWithoutTheHiddenCommandAndAddsNoVersionRow)
{
    // Protocolli holds two rows of one document, so its unique primary key cannot be made.
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.OpenDatabase(dati + "/velmora32.mdb");
        d.Execute(Schema::upgradeStatements().at(6).sql);
        d.Execute("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) VALUES (1, 2024, "
                  "7, 'A')");
        d.Execute("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) VALUES (2, 2024, "
                  "7, 'A')");
        ws.Close();
    }
    script().answerMsgBox(ui::vbOK);
    apri();
    const QString notice = script().last().text;
    EXPECT_TRUE(notice.contains("upgrade")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("Upgrade manuale")) << notice.toStdString();
    EXPECT_TRUE(Schema::tableExists(MainDb::DbArchivio, "TVersion"));
    EXPECT_EQ(righeVersione(), 0);
    EXPECT_TRUE(Schema::tableExists(MainDb::DbArchivio, "Setup"));
}

TEST_P(Apertura, TheSeventeenLinksAnswerThroughTheWorkDatabase)
{
    apri();
    EXPECT_TRUE(MainDb::PathAppo.startsWith(appo + "/run-")) << MainDb::PathAppo.toStdString();
    EXPECT_TRUE(Generiche::ThumbnailAttivi);
    MainDb::SpazioLavoro.BeginTrans();
    MainDb::DbArchivio.Execute("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (1, 2)");
    MainDb::SpazioLavoro.CommitTrans();
    int linked = 0;
    for (const db::TableDef &t : MainDb::DbAppoggio.TableDefs())
        if (t.IsLinked())
            ++linked;
    EXPECT_EQ(linked, 17);
    for (const QString &name : kCollegate) {
        ASSERT_TRUE(MainDb::DbAppoggio.TableDefs().Exists(name)) << name.toStdString();
        EXPECT_NO_THROW(contaAppo("SELECT COUNT(*) FROM " + name)) << name.toStdString();
    }
    EXPECT_EQ(contaAppo("SELECT COUNT(*) FROM TLink WHERE cdfiglio = 2"), 1);
    EXPECT_EQ(contaAppo("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'default'"), 1);

    // A result table of this opening is gone at the next one; the links are there again.
    MainDb::DbAppoggio.Execute("CREATE TABLE Temp1 (coddocumento LONG, Hits LONG)");
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    apri();
    EXPECT_FALSE(MainDb::DbAppoggio.TableDefs().Exists("Temp1"));
    linked = 0;
    for (const db::TableDef &t : MainDb::DbAppoggio.TableDefs())
        if (t.IsLinked())
            ++linked;
    EXPECT_EQ(linked, 17);
}

TEST_P(Apertura, MissingServiceAndThumbnailDatabasesAreMadeFromTheirTemplates)
{
    ASSERT_TRUE(QFile::remove(dati + "/Service.mdb"));
    ASSERT_TRUE(QFile::remove(dati + "/thumb32.mdb"));
    apri();
    EXPECT_TRUE(QFileInfo::exists(dati + "/Service.mdb"));
    EXPECT_TRUE(QFileInfo::exists(dati + "/thumb32.mdb"));
    // On a server archive they are schemas of the archive's own server.
    EXPECT_EQ(db::ServerOf(dati + "/thumb32.mdb"), db::ServerOf(dati + "/velmora32.mdb"));
    EXPECT_EQ(db::ServerOf(dati + "/Service.mdb"), db::ServerOf(dati + "/velmora32.mdb"));
    EXPECT_TRUE(Generiche::ThumbnailAttivi);
    MainDb::DbAppoggio.Execute("INSERT INTO Immagini (CODICE, DESCRIZIONE) VALUES (5, 'x')",
                               db::dbFailOnError);
    MainDb::DbAppoggio.Execute("INSERT INTO EXPORT (coddocumento) VALUES (5)", db::dbFailOnError);
    EXPECT_EQ(contaAppo("SELECT COUNT(*) FROM Immagini"), 1);
    if (!suServer())
        return;
    // A link lost while the server keeps the schema: the link comes back, the rows stay.
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    ASSERT_TRUE(QFile::remove(dati + "/thumb32.mdb"));
    apri();
    EXPECT_EQ(contaAppo("SELECT COUNT(*) FROM Immagini"), 1);
}

TEST_P(Apertura, ThumbnailsAreOffUntilImmaginiCanBeReached)
{
    // A thumbnail database without its table: the archive opens, thumbnails are off.
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        ws.OpenDatabase(dati + "/thumb32.mdb").Execute("DROP TABLE Immagini", db::dbFailOnError);
        ws.Close();
    }
    Generiche::ThumbnailAttivi = true;
    apri();
    EXPECT_FALSE(Generiche::ThumbnailAttivi);
    EXPECT_FALSE(MainDb::DbAppoggio.TableDefs().Exists("Immagini"));
    EXPECT_TRUE(MainDb::DbAppoggio.TableDefs().Exists("EXPORT"));
}

TEST_P(Apertura, AnArchiveTableThatCannotBeLinkedFailsTheWorkDatabase)
{
    apri();
    // The work database's links let go of the table first: a server refuses to drop a table that
    // an open database links.
    MainDb::DbAppoggio.Close();
    MainDb::DbArchivio.Execute("DROP TABLE TLink");
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::CollegaTabelleAppo());
    EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(268)));
}

TEST_P(Apertura, AFailedOpeningClosesWhateverItOpened)
{
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.OpenDatabase(dati + "/velmora32.mdb");
        d.Execute("DROP TABLE Tcommenti");
        ws.Close();
    }
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ApriDatabase());
    EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(267)));
    EXPECT_TRUE(MainDb::DbArchivio.isNothing());
    EXPECT_TRUE(MainDb::DbAppoggio.isNothing());
    // Nothing holds the archive: another program can take it for itself.
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    EXPECT_NO_THROW(ws.OpenDatabase(dati + "/velmora32.mdb", true).Close());
    ws.Close();

    // A missing archive database is a failed opening too.
    ASSERT_TRUE(QFile::remove(dati + "/velmora32.mdb"));
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::ApriDatabase());
    EXPECT_TRUE(MainDb::DbArchivio.isNothing());
}

TEST_P(Apertura, PathsAreTheSameWithOrWithoutAFinalSeparator)
{
    MainDb::CartellaDati = dati + "/";
    apri();
    EXPECT_EQ(MainDb::PathDatabase, dati + "/velmora32.mdb");
    EXPECT_EQ(MainDb::PathIndiceFullText, dati + "/velmora32.in1");
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    MainDb::CartellaDati = dati;
    apri();
    EXPECT_EQ(MainDb::PathDatabase, dati + "/velmora32.mdb");
    EXPECT_EQ(MainDb::PathIndiceFullText, dati + "/velmora32.in1");
}

TEST_P(Apertura, TheFullTextIndexIsMadeWhenMissingAndItsAbsenceDoesNotFailTheOpening)
{
    apri();
    EXPECT_TRUE(QFileInfo(dati + "/velmora32.in1").isDir());
    EXPECT_FALSE(MainDb::IndiceFullTextAssente);
    ASSERT_TRUE(MainDb::ChiudiDatabase());

    // An index that cannot be made (its name is taken by a link to nowhere).
    QDir(dati + "/velmora32.in1").removeRecursively();
    ASSERT_TRUE(QFile::link(dati + "/manca/niente", dati + "/velmora32.in1"));
    script().answerMsgBox(ui::vbOK);
    apri();
    EXPECT_EQ(script().last().text, MainApi::Testo(764));
    EXPECT_TRUE(MainDb::IndiceFullTextAssente);
}

TEST_P(Apertura, ClosingBeforeAnyOpeningSucceeds)
{
    EXPECT_TRUE(MainDb::ChiudiDatabase());
    EXPECT_TRUE(MainDb::ChiudiDatabase());
}

TEST_P(Apertura, ReopeningIsRefusedWhileAnotherWindowIsOpenAndExclusiveOtherwise)
{
    apri();
    class Altra : public ui::Form
    {
    public:
        Altra() { setObjectName("Viewer"); }
    };
    ui::Forms::instance<Altra>()->setCaption(QStringLiteral("logo.jpg"));
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::RiapriDatabase());
    // The refusal names the windows in the way on its second line.
    EXPECT_EQ(script().last().text, MainApi::Testo(276) + QStringLiteral("\nlogo.jpg"));
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    ui::Forms::unload<Altra>();

    ASSERT_TRUE(MainDb::RiapriDatabase());
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    EXPECT_THROW(ws.OpenDatabase(dati + "/velmora32.mdb"), db::Error);
    ASSERT_TRUE(MainDb::RiapriDatabase(true));
    EXPECT_NO_THROW(ws.OpenDatabase(dati + "/velmora32.mdb").Close());
    ws.Close();
}

TEST_P(Apertura, AReopeningClosesTheWindowsOfTheArchivesRowsFirstOrIsRefusedNamingThem)
{
    apri();
    auto *righe = ui::Forms::instance<Righe>();
    righe->setCaption(QStringLiteral("Risultato"));
    auto *lavoro = ui::Forms::instance<Lavoro>();
    lavoro->setCaption(QStringLiteral("logo.jpg"));

    // The user's work in the way: refused naming it alone, and nothing closed.
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::RiapriDatabase());
    EXPECT_EQ(script().last().text, MainApi::Testo(276) + QStringLiteral("\nlogo.jpg"));
    EXPECT_TRUE(ui::Forms::isLoaded(righe));
    ui::Forms::unload(lavoro);

    // A window of the rows that will not close: refused naming it, the archive as it was.
    righe->rifiuta = 1;
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::RiapriDatabase(true));
    EXPECT_EQ(script().last().text, MainApi::Testo(276) + QStringLiteral("\nRisultato"));
    EXPECT_TRUE(ui::Forms::isLoaded(righe));
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());

    // Otherwise it closes while the archive is still open, and the archive opens again.
    righe->rifiuta = 0;
    gApertoAllaChiusura = false;
    ASSERT_TRUE(MainDb::RiapriDatabase(true));
    EXPECT_FALSE(ui::Forms::isLoaded(righe));
    EXPECT_TRUE(gApertoAllaChiusura);
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
}

// --- The private folder ---

TEST_P(Apertura, TwoProgramsNeverShareOrDeleteEachOthersFolder)
{
    apri();
    const QString mine = QFileInfo(MainDb::PathAppo).path();

    // Another program's folder whose lock is held, and a dead program's whose lock is free.
    const QString live = appo + "/run-99999-live";
    const QString dead = appo + "/run-99998-dead";
    QDir().mkpath(live);
    QDir().mkpath(dead);
    file("x");
    QFile(live + "/lock").open(QIODevice::WriteOnly);
    QFile(dead + "/lock").open(QIODevice::WriteOnly);
    QFile(dead + "/APPO.MDB").open(QIODevice::WriteOnly);
    const int fd = ::open(QFile::encodeName(live + "/lock").constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);

    EXPECT_EQ(MainDb::PulisciCartelleAbbandonate(appo), 1);
    EXPECT_TRUE(QDir(live).exists());
    EXPECT_FALSE(QDir(dead).exists());
    EXPECT_TRUE(QDir(mine).exists()); // our own folder's lock is held by us
    ::close(fd);

    // The program's end removes its own folder with its temporary copies.
    QFile(mine + "/$$$$copia.pdf").open(QIODevice::WriteOnly);
    MainDb::ChiudiProgramma();
    EXPECT_FALSE(QDir(mine).exists());
    EXPECT_TRUE(QDir(live).exists());
    EXPECT_TRUE(MainDb::DbArchivio.isNothing());
}

TEST_P(Apertura, EsistePathDocumentoComparesExactly)
{
    apri();
    const std::int32_t cod = archivia(file("docs/Nota.txt"), "Nota", "");
    ASSERT_NE(cod, 0);
    EXPECT_FALSE(MainDb::EsistePathDocumento(unita(), "", "Nota.txt"));
    EXPECT_TRUE(MainDb::EsistePathDocumento(unita(), "docs/", "Nota.txt"));
    EXPECT_FALSE(MainDb::EsistePathDocumento(unita(), "docs/", "nota.txt"));
    EXPECT_FALSE(MainDb::EsistePathDocumento(unita() + 1, "docs/", "Nota.txt"));
    EXPECT_FALSE(MainDb::EsistePathDocumento(unita(), "DOCS/", "Nota.txt"));
}

TEST_P(Apertura, ErroreDaoTellsEngineErrorsApartAndShowsNothing)
{
    apri();
    try {
        MainDb::DbArchivio.Execute("SELECT * FROM nessuna");
        FAIL();
    } catch (const db::Error &e) {
        const std::optional<QString> primo = MainDb::ErroreDao(e);
        ASSERT_TRUE(primo.has_value());
        EXPECT_FALSE(primo->isEmpty());
    }
    EXPECT_FALSE(MainDb::ErroreDao(std::runtime_error("no")).has_value());
    EXPECT_TRUE(script().shown().isEmpty());
}
