// Whole mastering runs in the started program, with a stand-in wizard that leaves the passa.log
// each test gives and the real engine over xorriso: volume folders, ISO images, a disc on
// xorriso's file-backed drive, no answers, an engine that cannot build its list, a catalogue that
// fails, the burn list's report and declining to go on.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "access/StatoAccesso.h"
#include "common/Folders.h"
#include "mastering/CartellaTemporanea.h"
#include "mastering/Master.h"
#include "mastering/Masterizzazione.h"
#include "mastering/Strade.h"
#include "platform/system/ShareMount.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Interaction.h"
#include "search/Strade.h"
#include "shell/FineSessione.h"
#include "shell/FrmStatus.h"
#include "tests/support/WindowSystemInput.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <utility>

using namespace finestra_principale_test;

namespace
{

class CorsaMasterizzazione : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        home = qEnvironmentVariable("VELMORA_DATA_HOME");
        volumi = velmora::test::fixedVolumes(home, {QStringLiteral("VOL")});
        velmora::system::setVolumeProvider([this] { return volumi; });
        // A share that nobody can mount.
        velmora::system::setShareMounter([](const QString &, const QString &) { return 1200; });
        unita = volumi[0].mountPoint;
        dest = unita + QStringLiteral("/dest");
        QDir().mkpath(dest);
        // The wizard that answers as the test chose: it copies the test's answers, if any.
        wizard = home + QStringLiteral("/wizard.sh");
        risposte = home + QStringLiteral("/risposte");
        QFile s(wizard);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\n[ -f '" + QFile::encodeName(risposte) + "' ] && cp '" +
                QFile::encodeName(risposte) + "' \"$VELMORA_DATA_HOME/passa.log\"\nexit 0\n");
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
        qputenv("VELMORA_WIZARD", QFile::encodeName(wizard));

        principale = avvia();
        ASSERT_NE(principale, nullptr);
        // The run holds the archive alone: no window open but the main one.
        principale->mdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
        Accesso::strade().ShellExecute = [this](const QString &p, const QString &) {
            aperti << p;
            return 42;
        };
        // Logs shown in the text program are recorded too: no test starts an outside program.
        Accesso::strade().Avvia = [this](const QString &programma, const QStringList &argomenti) {
            aperti << argomenti.value(0);
            return !programma.isEmpty();
        };
        esegui(
            QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, descrizione, tipo, "
                           "provenienza, pathagg) VALUES (11, ?, 'VOL', 'Disco', 'FI', 'A', ' '), "
                           "(12, 'CD', 'CD1', 'Cd', 'CD', 'A', ' '), "
                           "(13, 'RE', 'USB', 'Chiavetta', 'RE', 'A', ' '), "
                           "(14, '//nessuno/condivisa', ' ', 'Rete', 'NE', 'A', ' ')"),
            {unita});
        esegui(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('7', 'F', "
                              "'Fatture')"));
        esegui(QStringLiteral("INSERT INTO TSottoCartella (tipo, cartella, descrizione, scartella) "
                              "VALUES ('F', '7', 'Marzo', 3)"));
        esegui(QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) VALUES (5, 'Anna')"));
        esegui(QStringLiteral("INSERT INTO Ttipodoc (descrizione, tipodocumento, applicazione, "
                              "shdescrizione) VALUES ('Fattura', 9, ' ', 'FAT')"));
        a = documentoSu(11, QStringLiteral("docs/a.txt"), "alfa");
        b = documentoSu(11, QStringLiteral("/docs/sotto/b.txt"), "beta");
        esegui(QStringLiteral("INSERT INTO Tcommenti (coddocumento, nriga, testo) VALUES (?, 0, "
                              "'nota')"),
               {a});
    }
    void TearDown() override
    {
        qunsetenv("VELMORA_WIZARD");
        velmora::system::setVolumeProvider({});
        velmora::system::setShareMounter({});
        ProgrammaAvviato::TearDown();
    }

    static void esegui(const QString &sql, const QVariantList &p = {})
    {
        MainDb::DbArchivio.Execute(sql, p, db::dbFailOnError);
    }

    // A document of unit `cdunita` at `percorso`, its file written when the unit is the volume,
    // and put on the pre-mastering list.
    std::int32_t documentoSu(int cdunita, const QString &percorso, const QByteArray &contenuto)
    {
        const std::int32_t codice = documento(QString::fromLatin1(contenuto));
        esegui(QStringLiteral("UPDATE Tdocumenti SET cdunita = ?, path = ?, cdprop = '7', "
                              "tipoprop = 'F', sottocartella = 3, cdautore = 5, "
                              "tipodocumento = 9 WHERE coddocumento = ?"),
               {cdunita, percorso, codice});
        if (cdunita == 11) {
            const QString file = velmora::system::joinUnitPath(unita, percorso);
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(contenuto);
        }
        MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (?)"),
                                   {codice}, db::dbFailOnError);
        return codice;
    }

    void rispondi(const QByteArray &passa)
    {
        QFile f(risposte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(passa);
    }

    void corsa()
    {
        Master::AvviaWizardMasterizzazione();
        script().verify();
        // Every way out leaves the archive open for shared use.
        EXPECT_TRUE(MainDb::DbArchivio);
        EXPECT_FALSE(MainDb::DbArchivio.Exclusive());
    }

    static int elencati()
    {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM EXPORT"), {}, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    }
    static int masterizzati()
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE masterizzato = 'M'"));
    }
    static QByteArray leggi(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // What a volume holds: its files, import.txt and a catalogue of this archive with one row per
    // table for the two documents.
    void volumeCompleto(const QString &cartella)
    {
        EXPECT_EQ(leggi(cartella + QStringLiteral("/docs/a.txt")), QByteArray("alfa"));
        EXPECT_EQ(leggi(cartella + QStringLiteral("/docs/sotto/b.txt")), QByteArray("beta"));
        EXPECT_EQ(Master::LeggiCodiciImport(leggi(cartella + QStringLiteral("/import.txt"))),
                  (QList<std::int32_t>{a, b}));
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database cat = ws.OpenDatabase(cartella + QStringLiteral("/VOLUME.MDB"), false, true);
        auto n = [&](const char *sql) {
            db::Recordset rs =
                cat.OpenRecordset(QString::fromLatin1(sql), QVariantList{}, db::dbOpenSnapshot);
            return rs.value(0).toInt();
        };
        db::Recordset tid = cat.OpenRecordset(QStringLiteral("SELECT des1, des2 FROM Tid"),
                                              QVariantList{}, db::dbOpenSnapshot);
        EXPECT_EQ(tid.value(0).toString(), MainDb::CartellaDati);
        EXPECT_EQ(tid.value(1).toString(), QString());
        tid.Close();
        EXPECT_EQ(n("SELECT COUNT(*) FROM Tid"), 1);
        EXPECT_EQ(n("SELECT COUNT(*) FROM Tdocumenti WHERE masterizzato = 'M'"), 2);
        for (const char *t : {"Tnomi", "TsottoCartella", "TTipodoc", "Tautori", "Tcommenti"})
            EXPECT_EQ(n(qPrintable(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t))), 1)
                << t;
        cat.Close();
        ws.Close();
    }

    // The files of an ISO image, extracted with xorriso into `dove`.
    static bool estrai(const QString &unita, const QString &dove)
    {
        QProcess x;
        x.start(QStringLiteral("xorriso"),
                {QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"), unita,
                 QStringLiteral("-extract"), QStringLiteral("/"), dove});
        return x.waitForFinished(60000) && x.exitCode() == 0;
    }

    QString home, unita, dest, wizard, risposte;
    QList<velmora::system::Volume> volumi;
    QStringList aperti;
    MdiMain *principale = nullptr;
    std::int32_t a = 0, b = 0;
};

} // namespace

TEST_F(CorsaMasterizzazione, VolumeFoldersInModeOneFlagTheDocumentsAndOpenThePhase)
{
    rispondi(QFile::encodeName(dest) + ";1,cartelle,700\r\n");
    corsa();
    const QStringList cartelle = QDir(dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(cartelle.size(), 1);
    volumeCompleto(dest + QLatin1Char('/') + cartelle.first());
    EXPECT_EQ(masterizzati(), 2);
    EXPECT_EQ(elencati(), 0);
    EXPECT_EQ(leggi(MainDb::CartellaDati + QStringLiteral("/MessMaster.Log")),
              QFile::encodeName(dest) + "\r\n");
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);
    // The burn list names each file by its unit's mount point.
    EXPECT_TRUE(QString::fromUtf8(leggi(Master::FileDati("EXPORT.TXT")))
                    .contains(QStringLiteral("%1 %2/./docs/a.txt").arg(a).arg(unita)));
}

TEST_F(CorsaMasterizzazione, ModeTwoReadsTheVolumeFoldersBackAndAlignsTheArchiveAtOnce)
{
    // Each document with its path row, as archiving leaves it.
    for (const auto &[codice, nome] : {std::pair{a, "a.txt"}, std::pair{b, "b.txt"}})
        esegui(QStringLiteral("INSERT INTO TPathDocumenti (coddocumento, cdunita, cdpercorso, "
                              "nomefile) VALUES (?, 11, 1, ?)"),
               {codice, QString::fromLatin1(nome)});
    rispondi(QFile::encodeName(dest) + ";2,cartelle,700\r\n");
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes);
    corsa();
    const QStringList cartelle = QDir(dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(cartelle.size(), 1);
    const QString volume = dest + QLatin1Char('/') + cartelle.first();
    volumeCompleto(volume);
    const QList<velmora::test::ShownDialog> &visti = script().shown();
    ASSERT_EQ(visti.size(), 3);
    EXPECT_EQ(visti[0].text,
              QStringLiteral("Insert volume number: 1/1\n Unit:") + volume.toUpper());
    EXPECT_EQ(visti[1].text, MainApi::Testo(804));
    EXPECT_EQ(visti[2].text, MainApi::Testo(1020));
    // Aligned: each document points at its copy in the volume folder, no longer flagged; the
    // list is empty and no phase is opened.
    for (const auto &[codice, file] : {std::pair{a, QStringLiteral("docs/a.txt")},
                                       std::pair{b, QStringLiteral("docs/sotto/b.txt")}}) {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT d.cdunita, d.path, d.masterizzato, p.cdpercorso FROM "
                           "Tdocumenti d JOIN TPathDocumenti p ON p.coddocumento = "
                           "d.coddocumento WHERE d.coddocumento = ?"),
            QVariantList{codice}, db::dbOpenSnapshot);
        ASSERT_FALSE(rs.EOF_()) << codice;
        EXPECT_EQ(rs.value(0).toInt(), 11);
        EXPECT_EQ(velmora::system::joinUnitPath(unita, rs.value(1).toString()),
                  volume + QLatin1Char('/') + file);
        EXPECT_TRUE(rs.value(2).toString().trimmed().isEmpty());
        EXPECT_NE(rs.value(3).toInt(), 0);
    }
    EXPECT_EQ(masterizzati(), 0);
    EXPECT_EQ(elencati(), 0);
    EXPECT_TRUE(leggi(MainDb::CartellaDati + QStringLiteral("/MessMaster.Log")).isEmpty());
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
    EXPECT_TRUE(aperti.isEmpty()) << aperti.join(QLatin1Char(' ')).toStdString();
}

TEST_F(CorsaMasterizzazione, IsoImagesHoldTheFilesTheListAndTheCatalogue)
{
    rispondi(QFile::encodeName(dest) + ";0,immagini,700\r\n");
    corsa();
    const QStringList immagini = QDir(dest).entryList({QStringLiteral("*.iso")}, QDir::Files);
    ASSERT_EQ(immagini.size(), 1);
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    const QString estratto = home + QStringLiteral("/estratto");
    ASSERT_TRUE(
        estrai(QStringLiteral("stdio:") + dest + QLatin1Char('/') + immagini.first(), estratto));
    // Mode 0 leaves the flags, and the catalogue copies them as they are.
    EXPECT_EQ(masterizzati(), 0);
    EXPECT_EQ(elencati(), 0);
    EXPECT_EQ(leggi(estratto + QStringLiteral("/docs/a.txt")), QByteArray("alfa"));
    EXPECT_EQ(Master::LeggiCodiciImport(leggi(estratto + QStringLiteral("/import.txt"))),
              (QList<std::int32_t>{a, b}));
    EXPECT_TRUE(QFileInfo(estratto + QStringLiteral("/VOLUME.MDB")).isFile());
    // The work folder keeps nothing once the image is written.
    EXPECT_TRUE(QDir(home + QStringLiteral("/masterizzazione")).isEmpty());
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
}

TEST_F(CorsaMasterizzazione, ADiscOnTheFileBackedDrive)
{
    const QString disco = home + QStringLiteral("/disco.iso");
    QFile(disco).open(QIODevice::WriteOnly);
    rispondi("stdio:" + QFile::encodeName(disco) + ";1,dischi,700\r\n");
    corsa();
    const QString estratto = home + QStringLiteral("/estratto");
    ASSERT_TRUE(estrai(QStringLiteral("stdio:") + disco, estratto));
    volumeCompleto(estratto);
    EXPECT_EQ(masterizzati(), 2);
    EXPECT_EQ(elencati(), 0);
}

TEST_F(CorsaMasterizzazione, NoAnswersNoDestinationOrAnEngineWithoutAListChangeNothing)
{
    // No passa.log: no message, nothing else.
    corsa();
    EXPECT_TRUE(script().shown().isEmpty());
    // A destination that does not exist: text 1021 before the engine.
    rispondi(QFile::encodeName(dest) + "/manca;1\r\n");
    script().answerMsgBox(ui::vbOK);
    corsa();
    EXPECT_EQ(script().last().text, MainApi::Testo(1021));
    EXPECT_FALSE(QFile::exists(Master::FileDati("EXPORT.TXT")));
    // A listed file gone: the engine reports status 0, and the user stops.
    QFile::remove(unita + QStringLiteral("/docs/a.txt"));
    rispondi(QFile::encodeName(dest) + ";1\r\n");
    script().answerMsgBox(ui::vbNo);
    corsa();
    EXPECT_EQ(script().last().text,
              MainApi::Testo(719) + QStringLiteral("\r\n") + MainApi::Testo(560));
    EXPECT_TRUE(QDir(dest).isEmpty());
    EXPECT_EQ(masterizzati(), 0);
    EXPECT_EQ(elencati(), 2);
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
}

TEST_F(CorsaMasterizzazione, AFailingCatalogueLeavesTheArchiveUnchanged)
{
    // A program folder whose catalogue template lacks the comments table: the catalogue fails at
    // its last statement.
    const QString programmi = home + QStringLiteral("/programmi");
    QDir().mkpath(programmi);
    const QString vero = common::programFolder();
    for (const QFileInfo &f : QDir(vero).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (f.fileName() != QLatin1String("CDEMPTY.MDB"))
            QFile::link(f.absoluteFilePath(), programmi + QLatin1Char('/') + f.fileName());
    QFile::copy(vero + QStringLiteral("/CDEMPTY.MDB"), programmi + QStringLiteral("/CDEMPTY.MDB"));
    QFile::setPermissions(programmi + QStringLiteral("/CDEMPTY.MDB"),
                          QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database t = ws.OpenDatabase(programmi + QStringLiteral("/CDEMPTY.MDB"));
        t.Execute(QStringLiteral("DROP TABLE Tcommenti"));
        t.Close();
        ws.Close();
    }
    qputenv("VELMORA_PROGRAM_DIR", QFile::encodeName(programmi));
    rispondi(QFile::encodeName(dest) + ";1,immagini\r\n");
    script().answerMsgBox(ui::vbOK);
    corsa();
    qputenv("VELMORA_PROGRAM_DIR", QFile::encodeName(vero));
    EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(445)));
    EXPECT_EQ(masterizzati(), 0);
    EXPECT_EQ(elencati(), 2);
    EXPECT_TRUE(QDir(dest).isEmpty()); // no image either
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
}

TEST_F(CorsaMasterizzazione, TheBurnListsPrefixesItsReportAndTheUserStopping)
{
    // A share in the mount table, and one that is mounted when the run asks for it (once for
    // both its documents).
    velmora::system::Volume nas;
    nas.mountPoint = home + QStringLiteral("/nas");
    nas.unit = QStringLiteral("//nas/archivio");
    nas.label = QStringLiteral(" ");
    nas.fsType = QStringLiteral("cifs");
    nas.source = nas.unit;
    nas.driveType = velmora::system::DriveRemote;
    volumi << nas;
    const QString gvfs = home + QStringLiteral("/gvfs");
    QDir().mkpath(gvfs);
    velmora::system::setGvfsRoot(gvfs);
    int montaggi = 0;
    velmora::system::setShareMounter([&](const QString &host, const QString &share) {
        if (host != QLatin1String("server"))
            return 1200;
        ++montaggi;
        QDir().mkpath(gvfs + QStringLiteral("/smb-share:server=%1,share=%2").arg(host, share));
        return 0;
    });
    esegui(QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, descrizione, tipo, "
                          "provenienza, pathagg) VALUES (15, '//nas/archivio', ' ', 'Nas', 'NE', "
                          "'A', ' '), (16, '//server/docs', ' ', 'Server', 'NE', 'A', ' ')"));
    const std::int32_t suNas = documentoSu(15, QStringLiteral("anno/n.pdf"), "nas");
    const std::int32_t s1 = documentoSu(16, QStringLiteral("s1.pdf"), "s1");
    const std::int32_t s2 = documentoSu(16, QStringLiteral("/sotto/s2.pdf"), "s2");
    documentoSu(12, QStringLiteral("x/cd.pdf"), "cd");
    documentoSu(13, QStringLiteral("x/usb.pdf"), "re");
    documentoSu(14, QStringLiteral("/x/rete.pdf"), "rete");
    rispondi(QFile::encodeName(dest) + ";1\r\n");
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo);
    corsa();
    velmora::system::setGvfsRoot(QString());
    const QList<velmora::test::ShownDialog> &visti = script().shown();
    ASSERT_EQ(visti.size(), 2);
    EXPECT_EQ(visti[0].text, MainApi::Testo(719) + QStringLiteral("\r\n") + MainApi::Testo(720));
    EXPECT_EQ(visti[1].text, MainApi::Testo(719) + QStringLiteral("\r\n") + MainApi::Testo(560));
    const QString errori = Master::FileDati("Error.Txt");
    EXPECT_EQ(aperti, QStringList{errori});
    EXPECT_EQ(QString::fromUtf8(leggi(errori)),
              MainApi::Testo(733) + QStringLiteral(" CD x/cd.pdf\r\n") + MainApi::Testo(733) +
                  QStringLiteral(" RE x/usb.pdf\r\n") + MainApi::Testo(533) +
                  QStringLiteral(" //nessuno/condivisa/x/rete.pdf\r\n"));
    // The list of the reachable documents stays written, each by its unit's prefix; the engine
    // never ran.
    const QString server = gvfs + QStringLiteral("/smb-share:server=server,share=docs");
    QStringList righe;
    for (const Master::RigaExport &r : Master::LeggiExport(leggi(Master::FileDati("EXPORT.TXT"))))
        righe << QStringLiteral("%1 %2").arg(r.codice).arg(r.percorso);
    EXPECT_EQ(righe,
              (QStringList{QStringLiteral("%1 %2/./docs/a.txt").arg(a).arg(unita),
                           QStringLiteral("%1 %2/./docs/sotto/b.txt").arg(b).arg(unita),
                           QStringLiteral("%1 %2/./anno/n.pdf").arg(suNas).arg(nas.mountPoint),
                           QStringLiteral("%1 %2/./s1.pdf").arg(s1).arg(server),
                           QStringLiteral("%1 %2/./sotto/s2.pdf").arg(s2).arg(server)}));
    EXPECT_EQ(montaggi, 1);
    EXPECT_FALSE(QFile::exists(Master::FileVolumi()));
    EXPECT_TRUE(QDir(dest).isEmpty());
    EXPECT_EQ(elencati(), 8);
}

TEST_F(CorsaMasterizzazione, CancelInTheProgressWindowEndsTheOutsideProgram)
{
    // Cancel is pressed once the program runs: it has written down its process number.
    const QString pid = home + QStringLiteral("/pid");
    struct Recorder : Ricerca::Avanzamento {
        QString pid;
        void Valore(int) override {}
        bool Annullato() const override { return leggi(pid).endsWith('\n'); }
        QWidget *Finestra() const override { return nullptr; }
    };
    Ricerca::strade().ApriAvanzamento = [pid](const QString &) {
        auto r = std::make_unique<Recorder>();
        r->pid = pid;
        return r;
    };
    int annullato = 0;
    EXPECT_FALSE(Master::EseguiEAttendi(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1'; exec sleep 30").arg(pid)}, 1,
        QStringLiteral("x"), &annullato));
    EXPECT_EQ(annullato, Master::kAnnullato);
    // The program is gone, not left running behind the run.
    const QByteArray numero = leggi(pid).trimmed();
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(numero)));
    int codice = -1;
    EXPECT_FALSE(Master::EseguiEAttendi(home + QStringLiteral("/manca"), {}, 1, QString()));
    Ricerca::strade().ApriAvanzamento = [](const QString &) {
        struct Mai : Ricerca::Avanzamento {
            void Valore(int) override {}
            bool Annullato() const override { return false; }
            QWidget *Finestra() const override { return nullptr; }
        };
        return std::make_unique<Mai>();
    };
    EXPECT_TRUE(Master::EseguiEAttendi(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("exit 3")}, 1,
                                       QString(), &codice));
    EXPECT_EQ(codice, 3);
}

// While the outside program runs, the wait sleeps only when no event is pending: a chain of
// zero timers, each queueing the next, turns on and on, never held up by a wait on the program
// alone (a wait in slices sleeps once a slice whatever is pending, about once a turn here). The
// program ends only when the chain's last turn lets it. Clicks still get through to the progress
// window alone: its Cancel ends a program that would not end by itself, the others wait.
TEST_F(CorsaMasterizzazione, WhileTheOutsideProgramRunsEventsAreHandledAsTheyCome)
{
    // The main thread's voluntary sleeps so far.
    auto sonni = [] {
        rusage uso{};
        getrusage(RUSAGE_THREAD, &uso);
        return uso.ru_nvcsw;
    };
    constexpr int kGiri = 100;
    const QString via = home + QStringLiteral("/via");
    int giri = 0;
    long primo = 0, ultimo = 0;
    std::function<void()> giro = [&] {
        if (++giri == 1)
            primo = sonni();
        if (giri < kGiri) {
            QTimer::singleShot(0, giro);
            return;
        }
        ultimo = sonni();
        QFile(via).open(QIODevice::WriteOnly);
    };
    QTimer::singleShot(0, giro);
    int codice = -1;
    EXPECT_TRUE(Master::EseguiEAttendi(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("while [ ! -e '%1' ]; do sleep 0.01; done; exit 5").arg(via)},
        1, QStringLiteral("x"), &codice));
    EXPECT_EQ(codice, 5);
    ASSERT_EQ(giri, kGiri);
    EXPECT_LT(ultimo - primo, kGiri / 4);

    QWidget altra;
    auto *pulsante = new QPushButton(QStringLiteral("Altro"), &altra);
    altra.show();
    QStringList arrivati;
    QObject::connect(pulsante, &QPushButton::clicked, [&] {
        arrivati << (ui::Forms::loadedInstance<FrmStatus>() ? QStringLiteral("durante")
                                                            : QStringLiteral("dopo"));
    });
    QTimer::singleShot(0, [&] {
        FrmStatus *stato = ui::Forms::loadedInstance<FrmStatus>();
        ASSERT_NE(stato, nullptr);
        QTest::mouseClick(pulsante, Qt::LeftButton);
        QTest::mouseClick(stato->Command1, Qt::LeftButton);
    });
    EXPECT_FALSE(Master::EseguiEAttendi(QStringLiteral("sh"),
                                        {QStringLiteral("-c"), QStringLiteral("exec sleep 30")}, 1,
                                        QStringLiteral("x"), &codice));
    EXPECT_EQ(codice, Master::kAnnullato);
    EXPECT_TRUE(arrivati.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivati, QStringList{QStringLiteral("dopo")});
}

TEST_F(CorsaMasterizzazione, CataloguesOfNoVolumeAnEmptyListTwiceAndAMissingList)
{
    auto elenco = [&](const QStringList &cartelle) {
        QFile f(Master::FileVolumi());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Master::ScriviVolumi(1, cartelle));
    };
    elenco({});
    EXPECT_TRUE(Praxo::CreaCataloghiVolumi(1));

    // A volume whose list is empty: the catalogue has its identity and nothing else; the
    // archive is untouched. Again on the same folder: the catalogue is made anew.
    const QString vuoto = dest + QStringLiteral("/VUOTO");
    QDir().mkpath(vuoto);
    QFile(vuoto + QStringLiteral("/import.txt")).open(QIODevice::WriteOnly);
    elenco({vuoto});
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_TRUE(Praxo::CreaCataloghiVolumi(1));
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database cat = ws.OpenDatabase(vuoto + QStringLiteral("/VOLUME.MDB"), false, true);
        db::Recordset rs = cat.OpenRecordset(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM Tid), (SELECT COUNT(*) FROM Tdocumenti)"),
            QVariantList{}, db::dbOpenSnapshot);
        EXPECT_EQ(rs.value(0).toInt(), 1);
        EXPECT_EQ(rs.value(1).toInt(), 0);
        rs.Close();
        cat.Close();
        ws.Close();
    }
    EXPECT_EQ(elencati(), 2);
    EXPECT_EQ(masterizzati(), 0);

    // A volume without its list ends the run with 445; the one before it is complete.
    const QString pieno = dest + QStringLiteral("/PIENO");
    QDir().mkpath(pieno);
    QFile lista(pieno + QStringLiteral("/import.txt"));
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write(Master::RigaImport(a, QStringLiteral("docs/a.txt")));
    lista.close();
    elenco({pieno, dest + QStringLiteral("/MANCA")});
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(Praxo::CreaCataloghiVolumi(0));
    script().verify();
    EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(445)));
    EXPECT_EQ(elencati(), 1);
    EXPECT_EQ(masterizzati(), 0);
}

// --- The wait for an outside program, with input through the window system ---
//
// Each case is run by the tests below in a program of its own (this test program again, under
// AttesaCorsaProgramma), started as a user starts the archive on the X11 platform: the run is
// asked from the mastering menu, the wizard stands in and waits until the case lets it end, and
// every click, key and close comes through the X server, as a user's and a window manager's do.
// The case ends with the program's own end, which the tests read from outside: its exit status,
// the wizard's process, what the run wrote.

namespace
{

constexpr char kCaso[] = "VELMORA_CASO_ATTESA";
constexpr char kLingua[] = "VELMORA_LINGUA_ATTESA";
constexpr char kEsito[] = "VELMORA_ESITO_ATTESA";

// A message box on show, exposed, whose text begins with `testo`; nullptr when none.
QMessageBox *scatola(const QString &testo)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w))
            if (b->isVisible() && b->windowHandle() && b->windowHandle()->isExposed() &&
                b->text().startsWith(testo))
                return b;
    return nullptr;
}

// The steps of a case, taken in order as the program comes to them: each waits for what it needs,
// then acts from the event loop (a question it opens leaves the next steps free to answer it). A
// message box that no step waits for fails the case.
class Attore : public QObject
{
public:
    Attore()
    {
        connect(&battito_, &QTimer::timeout, this, &Attore::battito);
        battito_.start(20);
    }

    // With `scatola`, the box reading it may be on show meanwhile.
    void passo(const QString &cosa, std::function<bool()> pronto, std::function<void()> azione,
               const QString &scatola = QString())
    {
        passi_.append({cosa, std::move(pronto), std::move(azione), scatola});
    }
    // The box reading `testo` answered with a click on `pulsante`.
    void clic(const QString &testo, QMessageBox::StandardButton pulsante)
    {
        passi_.append({QStringLiteral("click in ") + testo, [this, testo] { return trova(testo); },
                       [this, pulsante] {
                           if (casella_)
                               velmora::test::x11::click(casella_->button(pulsante));
                       },
                       testo});
    }
    // The box reading `testo` answered with `tasto`, once the window system gave it the focus
    // (as a window manager gives it to a window that comes up).
    void tasto(const QString &testo, Qt::Key tasto)
    {
        passi_.append({QStringLiteral("focus on ") + testo, [this, testo] { return trova(testo); },
                       [this] { velmora::test::x11::focus(casella_); }, testo});
        passi_.append(
            {QStringLiteral("key in ") + testo,
             [this] { return casella_ && QApplication::activeWindow() == casella_.data(); },
             [tasto] { velmora::test::x11::key(tasto); }, testo});
    }
    bool finito() const { return prossimo_ == passi_.size() && azioni_ == 0; }

private:
    struct Passo {
        QString cosa;
        std::function<bool()> pronto;
        std::function<void()> azione;
        QString scatola; // the box it answers
    };

    bool trova(const QString &testo)
    {
        casella_ = scatola(testo);
        return casella_ != nullptr;
    }

    void battito()
    {
        const Passo *ora = prossimo_ < passi_.size() ? &passi_[prossimo_] : nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *b = qobject_cast<QMessageBox *>(w);
            if (!b || !b->isVisible() || risposte_.contains(b) ||
                (ora && !ora->scatola.isEmpty() && b->text().startsWith(ora->scatola)))
                continue;
            ADD_FAILURE() << "a message box no step waits for: " << b->text().toStdString();
            risposte_.append(b);
        }
        if (!ora || !ora->pronto())
            return;
        std::fprintf(stderr, "case step: %s\n", qPrintable(ora->cosa));
        if (!ora->scatola.isEmpty())
            risposte_.append(casella_.data());
        ++azioni_;
        QTimer::singleShot(0, this, [this, azione = ora->azione] {
            azione();
            --azioni_;
        });
        ++prossimo_;
    }

    QList<Passo> passi_;
    qsizetype prossimo_ = 0;
    int azioni_ = 0;
    QPointer<QMessageBox> casella_;
    QList<QPointer<QMessageBox>> risposte_;
    QTimer battito_;
};

// What a case ended with, read from outside.
struct Fine {
    int codice = -1;
    QProcess::ExitStatus stato = QProcess::CrashExit;
    QString home; // the data root of the case's program
    QString dest; // where the run was to write its image
    bool wizardAvviato = false;
    bool wizardVivo = false; // still running after the program (then ended here)
};

// Runs `caso` in a program of its own speaking Italian or English, and waits for its end,
// however long it takes.
Fine eseguiCaso(const char *caso, bool italiano)
{
    const QString qui = qEnvironmentVariable("VELMORA_DATA_HOME");
    const QString cartella = qui + QStringLiteral("/caso-") + QLatin1String(caso);
    QDir().mkpath(cartella + QStringLiteral("/tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kCaso), QLatin1String(caso));
    env.insert(QLatin1String(kLingua), italiano ? QStringLiteral("0") : QStringLiteral("5000"));
    env.insert(QLatin1String(kEsito), cartella + QStringLiteral("/esito"));
    // Whatever the case's program leaves in its temporary folder goes with this test's.
    env.insert(QStringLiteral("TMPDIR"), cartella + QStringLiteral("/tmp"));
    QProcess programma;
    programma.setProcessEnvironment(env);
    programma.setProcessChannelMode(QProcess::ForwardedChannels);
    programma.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AttesaCorsaProgramma.*"),
                     QStringLiteral("--gtest_break_on_failure")});
    Fine fine;
    if (!programma.waitForStarted(-1) || !programma.waitForFinished(-1))
        return fine;
    fine.codice = programma.exitCode();
    fine.stato = programma.exitStatus();
    QFile esito(cartella + QStringLiteral("/esito"));
    if (esito.open(QIODevice::ReadOnly)) {
        const QStringList righe = QString::fromUtf8(esito.readAll()).split(QLatin1Char('\n'));
        fine.home = righe.value(0);
        fine.dest = righe.value(1);
    }
    QFile pid(fine.home + QStringLiteral("/pid"));
    const QByteArray numero =
        pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed() : QByteArray();
    fine.wizardAvviato = !numero.isEmpty();
    QFile riga(QStringLiteral("/proc/") + QString::fromLatin1(numero) + QStringLiteral("/cmdline"));
    fine.wizardVivo = fine.wizardAvviato && riga.open(QIODevice::ReadOnly) &&
                      riga.readAll().contains("wizard.sh");
    // A wizard left behind by a failing case waits for nothing more.
    if (fine.wizardVivo)
        ::kill(numero.toInt(), SIGKILL);
    return fine;
}

// The case's program ended by itself with code 0 and left no wizard running.
::testing::AssertionResult finitoPulito(const Fine &fine)
{
    if (fine.stato != QProcess::NormalExit)
        return ::testing::AssertionFailure() << "the program crashed";
    if (fine.codice != 0)
        return ::testing::AssertionFailure() << "the program ended with code " << fine.codice;
    if (fine.home.isEmpty())
        return ::testing::AssertionFailure() << "the case gave no data root";
    if (fine.wizardVivo)
        return ::testing::AssertionFailure() << "the wizard outlived the program";
    return ::testing::AssertionSuccess();
}

// The program of a case: the archive started with two documents on the pre-mastering list, the
// real interaction, and a wizard that writes down its process number and waits until the case
// lets it end ("via"), then leaves the answers the case wrote, if any.
class AttesaCorsaProgramma : public CorsaMasterizzazione
{
protected:
    void SetUp() override
    {
        caso = qEnvironmentVariable(kCaso);
        if (caso.isEmpty())
            GTEST_SKIP() << "started only as the program of a case of the tests on the wait";
        ASSERT_TRUE(velmora::test::x11::available()) << "the X11 platform with XTest";
        imposta("Opzioni", "Lingua", qEnvironmentVariable(kLingua));
        CorsaMasterizzazione::SetUp();
        avviato = true;
        pid = home + QStringLiteral("/pid");
        via = home + QStringLiteral("/via");
        QFile s(wizard);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        // Closed with the run, the wizard may be one that does not end when asked.
        s.write((caso == QLatin1String("chiudi-si-invio") ? "#!/bin/sh\ntrap '' TERM\n"
                                                          : QByteArray("#!/bin/sh\n")) +
                "echo $$ > '" + QFile::encodeName(pid) + ".tmp' && mv '" + QFile::encodeName(pid) +
                ".tmp' '" + QFile::encodeName(pid) + "'\nwhile [ ! -e '" + QFile::encodeName(via) +
                "' ]; do sleep 0.05; done\n[ -f '" + QFile::encodeName(risposte) + "' ] && cp '" +
                QFile::encodeName(risposte) + "' \"$VELMORA_DATA_HOME/passa.log\"\nexit 0\n");
        s.close();
        QFile esito(qEnvironmentVariable(kEsito));
        ASSERT_TRUE(esito.open(QIODevice::WriteOnly));
        esito.write((home + QLatin1Char('\n') + dest + QLatin1Char('\n')).toUtf8());
        esito.close();
        ui::setInteraction(nullptr);
        shell::SeguiFineSessione();
        // What the run leaves of the lists, written once it is over (it then opens the archive
        // again), for the test outside to read whether the program goes on or ends with the run.
        const auto apri = Master::strade().ApriArchivio.funzione();
        Master::strade().ApriArchivio = [this, apri] {
            apri();
            QFile lista(home + QStringLiteral("/liste"));
            if (lista.open(QIODevice::WriteOnly))
                lista.write(QByteArray::number(elencati()) + ' ' +
                            QByteArray::number(masterizzati()) + '\n');
        };
        if (caso.startsWith(QLatin1String("motore-")))
            scrittoreLento();
        if (caso.startsWith(QLatin1String("cataloghi-")))
            azioneNelCatalogo();
    }
    void TearDown() override
    {
        if (avviato)
            CorsaMasterizzazione::TearDown();
    }

    // The engine's xorriso, first on PATH, writes the image slowly: it begins the image, writes
    // down its process number and waits for ever (an image that would take long to write). Any
    // other work goes to the real xorriso.
    void scrittoreLento()
    {
        const QString bin = home + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QFile s(bin + QStringLiteral("/xorriso"));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        const QByteArray numero = QFile::encodeName(home + QStringLiteral("/xorriso.pid"));
        s.write("#!/bin/sh\nout=''; prima=''\nfor a in \"$@\"; do [ \"$prima\" = -o ] && "
                "out=\"$a\"; prima=\"$a\"; done\n[ -n \"$out\" ] || exec /usr/bin/xorriso "
                "\"$@\"\necho parte > \"$out\"\necho $$ > '" +
                numero + ".tmp' && mv '" + numero + ".tmp' '" + numero + "'\nexec tail -f '" +
                numero + "'\n");
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    }

    // The case's step taken while the program writes a volume's catalogue itself, between two
    // of its statements: the main window closed, or SIGTERM; the catalogue then waits until the
    // run is cancelled, as it would if the user were quicker than the catalogue.
    void azioneNelCatalogo()
    {
        const auto apri = Ricerca::strade().ApriAvanzamento.funzione();
        Ricerca::strade().ApriAvanzamento =
            [this, apri](const QString &titolo) -> std::unique_ptr<Ricerca::Avanzamento> {
            std::unique_ptr<Ricerca::Avanzamento> vera = apri(titolo);
            if (!titolo.startsWith(MainApi::Testo(143) + QStringLiteral(" (")))
                return vera;
            struct Catalogo : Ricerca::Avanzamento {
                std::unique_ptr<Ricerca::Avanzamento> vera;
                std::function<void()> azione;
                void Valore(int v) override
                {
                    vera->Valore(v);
                    if (v != 20 || !azione)
                        return;
                    std::exchange(azione, {})();
                    while (!Master::CorsaAnnullata())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                }
                bool Annullato() const override { return vera->Annullato(); }
                QWidget *Finestra() const override { return vera->Finestra(); }
            };
            auto c = std::make_unique<Catalogo>();
            c->vera = std::move(vera);
            if (caso == QLatin1String("cataloghi-sigterm"))
                c->azione = [] { ::kill(::getpid(), SIGTERM); };
            else
                c->azione = [this] { velmora::test::x11::close(principale); };
            return c;
        };
    }

    // The engine writes the image: the slow xorriso runs, and the progress window is on show.
    bool scrivendo() const
    {
        FrmStatus *stato = ui::Forms::loadedInstance<FrmStatus>();
        return QFileInfo::exists(home + QStringLiteral("/xorriso.pid")) &&
               Master::AttesaInCorso() && stato && stato->isVisible();
    }

    // The run waits for the wizard: it runs, and the progress window is on show.
    bool inAttesa() const
    {
        FrmStatus *stato = ui::Forms::loadedInstance<FrmStatus>();
        return QFileInfo::exists(pid) && Master::AttesaInCorso() && stato && stato->isVisible() &&
               principale->windowHandle() && principale->windowHandle()->isExposed();
    }
    // The wizard may end: with answers when `immagine`, an ISO image into the destination.
    void lascia(bool immagine)
    {
        if (immagine)
            rispondi(QFile::encodeName(dest) + ";0,immagini,700\r\n");
        QFile(via).open(QIODevice::WriteOnly);
    }

    // The user leaves the program as a window manager closes its main window, answering Yes; the
    // events run until the program has ended. Back here only when it went on.
    void esci(Attore &attore)
    {
        attore.passo(
            QStringLiteral("main window closed"), [] { return true; },
            [this] { velmora::test::x11::close(principale); });
        attore.clic(MainApi::Testo(657), QMessageBox::Yes);
        while (!attore.finito() || scatola(QString()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ADD_FAILURE() << "the program went on after its exit was answered";
    }

    QString caso, pid, via;
    bool avviato = false;
};

} // namespace

TEST_F(AttesaCorsaProgramma, RunsOneCaseOfTheTestsOnTheWait)
{
    Attore attore;
    attore.clic(MainApi::Testo(1026), QMessageBox::Yes);
    attore.passo(
        QStringLiteral("the wizard awaited"), [this] { return inAttesa(); }, [] {});
    const bool siChiude = caso.startsWith(QLatin1String("chiudi-si")) ||
                          caso.endsWith(QLatin1String("sigterm")) ||
                          caso.endsWith(QLatin1String("-chiudi-si"));
    // The windows on show, other than the main window, once the keys were given.
    QStringList aperte;
    if (caso.startsWith(QLatin1String("motore-"))) {
        attore.passo(
            QStringLiteral("the wizard lets go"), [] { return true; }, [this] { lascia(true); });
        if (caso == QLatin1String("motore-annulla-clic"))
            attore.passo(
                QStringLiteral("Cancel clicked while the image is written"),
                [this] { return scrivendo(); },
                [] {
                    velmora::test::x11::click(ui::Forms::loadedInstance<FrmStatus>()->Command1);
                });
        else if (caso == QLatin1String("motore-sigterm"))
            attore.passo(
                QStringLiteral("SIGTERM while the image is written"),
                [this] { return scrivendo(); }, [] { ::kill(::getpid(), SIGTERM); });
        else
            attore.passo(
                QStringLiteral("main window closed while the image is written"),
                [this] { return scrivendo(); }, [this] { velmora::test::x11::close(principale); });
        if (caso == QLatin1String("motore-chiudi-si"))
            attore.clic(MainApi::Testo(657), QMessageBox::Yes);
    } else if (caso.startsWith(QLatin1String("cataloghi-"))) {
        // The volume folders; the catalogue's own step closes the program or sends SIGTERM.
        attore.passo(
            QStringLiteral("the wizard lets go"), [] { return true; },
            [this] {
                rispondi(QFile::encodeName(dest) + ";1,cartelle,700\r\n");
                QFile(via).open(QIODevice::WriteOnly);
            });
        if (caso == QLatin1String("cataloghi-chiudi-si"))
            attore.clic(MainApi::Testo(657), QMessageBox::Yes);
    } else if (caso == QLatin1String("tasti")) {
        // Every key binding of the main window, given to it through the window system while the
        // wizard runs; the main window's close after them, whose question comes once they have
        // all been read.
        attore.passo(
            QStringLiteral("main window focused"), [] { return true; },
            [this] { velmora::test::x11::focus(principale); });
        attore.passo(
            QStringLiteral("every key binding"),
            [this] { return QApplication::activeWindow() == principale; },
            [this] {
                for (QAction *a : principale->findChildren<QAction *>())
                    for (const QKeySequence &k : a->shortcuts()) {
                        std::fprintf(stderr, "key binding: %s\n", qPrintable(k.toString()));
                        EXPECT_TRUE(velmora::test::x11::chord(k[0])) << k.toString().toStdString();
                    }
                velmora::test::x11::close(principale);
            });
        attore.clic(MainApi::Testo(657), QMessageBox::No);
        attore.passo(
            QStringLiteral("the wizard lets go"), [] { return !scatola(QString()); },
            [this, &aperte] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w != principale)
                        aperte << w->objectName();
                for (QMdiSubWindow *w : principale->mdiArea()->subWindowList())
                    aperte << w->widget()->objectName();
                lascia(true);
            });
    } else if (caso.startsWith(QLatin1String("chiudi"))) {
        attore.passo(
            QStringLiteral("main window closed"), [] { return true; },
            [this] { velmora::test::x11::close(principale); });
        const QMessageBox::StandardButton pulsante = siChiude ? QMessageBox::Yes : QMessageBox::No;
        if (caso.endsWith(QLatin1String("clic")))
            attore.clic(MainApi::Testo(657), pulsante);
        else
            attore.tasto(MainApi::Testo(657),
                         caso.endsWith(QLatin1String("invio")) ? Qt::Key_Return : Qt::Key_Escape);
        if (!siChiude)
            // Refused: the run goes on, and the wizard ends with its answers.
            attore.passo(
                QStringLiteral("the wizard lets go"), [] { return !scatola(QString()); },
                [this] { lascia(true); });
    } else if (caso == QLatin1String("sigterm")) {
        attore.passo(
            QStringLiteral("SIGTERM"), [] { return true; }, [] { ::kill(::getpid(), SIGTERM); });
    } else if (caso == QLatin1String("annulla-clic")) {
        attore.passo(
            QStringLiteral("Cancel clicked"), [] { return true; },
            [] { velmora::test::x11::click(ui::Forms::loadedInstance<FrmStatus>()->Command1); });
    } else if (caso == QLatin1String("annulla-esc")) {
        // Escape wherever the focus stands in the window that shows the progress.
        attore.passo(
            QStringLiteral("main window focused"), [] { return true; },
            [this] { velmora::test::x11::focus(principale); });
        attore.passo(
            QStringLiteral("escape"), [this] { return QApplication::activeWindow() == principale; },
            [] { velmora::test::x11::key(Qt::Key_Escape); });
    } else if (caso == QLatin1String("annulla-spazio") || caso == QLatin1String("annulla-invio")) {
        attore.passo(
            QStringLiteral("main window focused"), [] { return true; },
            [this] { velmora::test::x11::focus(principale); });
        attore.passo(
            QStringLiteral("Cancel focused"),
            [this] { return QApplication::activeWindow() == principale; },
            [] { ui::Forms::loadedInstance<FrmStatus>()->Command1->setFocus(); });
        attore.passo(
            caso == QLatin1String("annulla-invio") ? QStringLiteral("Return")
                                                   : QStringLiteral("space"),
            [] {
                FrmStatus *stato = ui::Forms::loadedInstance<FrmStatus>();
                return stato && stato->Command1->hasFocus();
            },
            [this] {
                velmora::test::x11::key(caso == QLatin1String("annulla-invio") ? Qt::Key_Return
                                                                               : Qt::Key_Space);
            });
    } else if (caso == QLatin1String("rifiuto")) {
        // A screen reader's press on the menu entries and a tool bar button: no input to hold.
        // The refusal waits for nothing: left open, the run goes on under it to its image, and
        // it takes its click afterwards.
        attore.passo(
            QStringLiteral("the run asked again, the search asked, the explorer's button"),
            [] { return true; },
            [this] {
                principale->Menu(QStringLiteral("MnuWizardMasterizzazione"))->trigger();
                principale->Menu(QStringLiteral("MnuRicDocumenti"))->trigger();
                principale->Toolbar1_Click(0);
            });
        attore.passo(
            QStringLiteral("the wizard lets go, the refusal left open"),
            [] { return scatola(MainApi::Testo(217)) != nullptr; }, [this] { lascia(true); },
            MainApi::Testo(217));
        attore.passo(
            QStringLiteral("the image written under the refusal"),
            [this] {
                return !Master::CorsaInCorso() && scatola(MainApi::Testo(217)) &&
                       !QDir(dest).entryList({QStringLiteral("*.iso")}, QDir::Files).isEmpty();
            },
            [] {}, MainApi::Testo(217));
        attore.clic(MainApi::Testo(217), QMessageBox::Ok);
    } else {
        FAIL() << "no such case: " << caso.toStdString();
    }

    principale->Menu(QStringLiteral("MnuWizardMasterizzazione"))->trigger();
    // Asked to close while the run waited: the program has ended with the run.
    ASSERT_FALSE(siChiude) << "the program went on after the run";
    // The steps that come after the run.
    while (!attore.finito())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The key bindings were held and are handed back now; this case does not follow them.
    QCoreApplication::removePostedEvents(nullptr, QEvent::Shortcut);
    EXPECT_EQ(aperte, QStringList());
    EXPECT_TRUE(attore.finito());
    EXPECT_FALSE(Master::AttesaInCorso());
    esci(attore);
}

// The main window closed by the window manager while the wizard runs asks the exit question, and
// takes its answer by a click or a key. Yes is the run's Cancel: the wizard is ended (killed when
// it does not end when asked), nothing is written, and the program ends once the run has returned.
// No leaves the run going: the wizard's answers are followed and the image written, and the
// program goes on. SIGTERM (the session's end) ends the run as Yes does, without asking.
TEST(AttesaCorsa, TheMainWindowClosedWhileTheWizardRunsAsksAndEndsTheWizardBeforeTheProgram)
{
    if (!velmora::test::x11::available())
        GTEST_SKIP() << "needs the X11 platform with XTest";
    const struct {
        const char *caso;
        bool italiano;
    } casi[] = {{"chiudi-si-clic", true},
                {"chiudi-si-invio", false},
                {"chiudi-no-clic", false},
                {"chiudi-no-esc", true},
                {"sigterm", false}};
    for (const auto &[caso, italiano] : casi) {
        SCOPED_TRACE(caso);
        const Fine fine = eseguiCaso(caso, italiano);
        ASSERT_TRUE(finitoPulito(fine));
        EXPECT_TRUE(fine.wizardAvviato);
        // The program ended through its own end: its private work folder is gone.
        EXPECT_TRUE(QDir(fine.home + QStringLiteral("/DATABASE"))
                        .entryList({QStringLiteral("run-*")}, QDir::Dirs)
                        .isEmpty());
        const bool rifiutata = QByteArray(caso).startsWith("chiudi-no");
        EXPECT_EQ(QDir(fine.dest).entryList({QStringLiteral("*.iso")}, QDir::Files).size(),
                  rifiutata ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(fine.home + QStringLiteral("/passa.log")), rifiutata);
    }
}

// Cancel in the progress window, clicked, or pressed with the space key or Return while it has
// the focus, or Escape in the window that shows it, ends the wizard; the run says nothing more,
// and the program goes on.
TEST(AttesaCorsa, CancelInTheProgressWindowTakesAClickSpaceReturnAndEscape)
{
    if (!velmora::test::x11::available())
        GTEST_SKIP() << "needs the X11 platform with XTest";
    for (const auto &[caso, italiano] :
         {std::pair{"annulla-clic", true}, std::pair{"annulla-spazio", false},
          std::pair{"annulla-invio", true}, std::pair{"annulla-esc", false}}) {
        SCOPED_TRACE(caso);
        const Fine fine = eseguiCaso(caso, italiano);
        ASSERT_TRUE(finitoPulito(fine));
        EXPECT_TRUE(fine.wizardAvviato);
        // The wizard never let go: it was ended.
        EXPECT_FALSE(QFileInfo::exists(fine.home + QStringLiteral("/via")));
    }
}

namespace
{

// The processes whose command line names `cartella` (the programs a case's run started: the
// wizard, the engine, its xorriso), ended here once found.
QStringList processiRimasti(const QString &cartella)
{
    QStringList rimasti;
    if (cartella.isEmpty())
        return rimasti;
    for (const QString &numero : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = numero.toInt(&ok);
        QFile riga(QStringLiteral("/proc/") + numero + QStringLiteral("/cmdline"));
        if (!ok || !riga.open(QIODevice::ReadOnly))
            continue;
        const QByteArray comando = riga.readAll();
        if (comando.contains(QFile::encodeName(cartella))) {
            rimasti << QString::fromLocal8Bit(comando).replace(QChar(0), QChar(' '));
            ::kill(pid, SIGKILL);
        }
    }
    return rimasti;
}

// What the run leaves of its work: the entries of the destination and of the engine's work
// folder in the data root.
QStringList lasciato(const Fine &fine)
{
    QStringList voci;
    for (const QString &c : {fine.dest, fine.home + QStringLiteral("/masterizzazione")})
        for (const QString &v : QDir(c).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            voci << c + QLatin1Char('/') + v;
    return voci;
}

QByteArray liste(const Fine &fine)
{
    QFile f(fine.home + QStringLiteral("/liste"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

} // namespace

// The run cancelled while the engine writes the image (its xorriso slow): by Cancel clicked in the
// progress window, by Yes to the main window's close, by SIGTERM. Every process of the run ends
// (the engine's xorriso too), nothing of it is left in the destination or the data root (no
// image, no ".part", no volume folder, no work folder), and the pre-mastering list stays as it
// was, nothing flagged; the program goes on after Cancel and ends after Yes and SIGTERM.
TEST(AttesaCorsa, ACancelWhileTheEngineWritesEndsEverythingTheRunStartedAndLeavesNothing)
{
    if (!velmora::test::x11::available())
        GTEST_SKIP() << "needs the X11 platform with XTest";
    const struct {
        const char *caso;
        bool italiano;
    } casi[] = {
        {"motore-annulla-clic", true}, {"motore-chiudi-si", false}, {"motore-sigterm", false}};
    for (const auto &[caso, italiano] : casi) {
        SCOPED_TRACE(caso);
        const Fine fine = eseguiCaso(caso, italiano);
        ASSERT_TRUE(finitoPulito(fine));
        EXPECT_TRUE(QFileInfo::exists(fine.home + QStringLiteral("/xorriso.pid")));
        EXPECT_EQ(processiRimasti(fine.home), QStringList());
        EXPECT_EQ(lasciato(fine), QStringList());
        EXPECT_EQ(liste(fine), QByteArray("2 0"));
    }
}

// The main window closed (Yes) or SIGTERM while the program writes a volume's catalogue itself
// (volume folders): the run stops between two statements, its volume folder goes with the
// catalogue begun in it, the list stays as it was, and the program ends with the run.
TEST(AttesaCorsa, ACancelWhileTheProgramWritesTheCatalogueRemovesTheVolumeAndKeepsTheList)
{
    if (!velmora::test::x11::available())
        GTEST_SKIP() << "needs the X11 platform with XTest";
    for (const auto &[caso, italiano] :
         {std::pair{"cataloghi-chiudi-si", true}, std::pair{"cataloghi-sigterm", false}}) {
        SCOPED_TRACE(caso);
        const Fine fine = eseguiCaso(caso, italiano);
        ASSERT_TRUE(finitoPulito(fine));
        EXPECT_EQ(lasciato(fine), QStringList());
        EXPECT_EQ(liste(fine), QByteArray("2 0"));
        EXPECT_EQ(processiRimasti(fine.home), QStringList());
    }
}

// Every key binding of the main window (F5, F6, Ctrl+S, Ctrl+Q, the close of a child window ...)
// given through the window system while the wizard runs is held like the menus: no window opens,
// and the run goes on to its image once the wizard ends.
TEST(AttesaCorsa, EveryKeyBindingIsHeldWhileTheRunWaits)
{
    if (!velmora::test::x11::available())
        GTEST_SKIP() << "needs the X11 platform with XTest";
    for (const bool italiano : {true, false}) {
        SCOPED_TRACE(italiano);
        const Fine fine = eseguiCaso("tasti", italiano);
        ASSERT_TRUE(finitoPulito(fine));
        EXPECT_EQ(QDir(fine.dest).entryList({QStringLiteral("*.iso")}, QDir::Files).size(), 1);
        EXPECT_EQ(liste(fine), QByteArray("0 0"));
    }
}

// A command reached during the wait with no input to hold (a screen reader's press on a menu
// entry or a tool bar button) is refused in a box that holds nothing up: left open, the run goes
// on to its image (no second run, no search window), and the box takes its click afterwards.
TEST(AttesaCorsa, ACommandReachedDuringTheWaitIsRefusedInABoxThatHoldsNothingUp)
{
    if (!velmora::test::x11::available())
        GTEST_SKIP() << "needs the X11 platform with XTest";
    for (const bool italiano : {true, false}) {
        SCOPED_TRACE(italiano);
        const Fine fine = eseguiCaso("rifiuto", italiano);
        ASSERT_TRUE(finitoPulito(fine));
        EXPECT_EQ(QDir(fine.dest).entryList({QStringLiteral("*.iso")}, QDir::Files).size(), 1);
        EXPECT_EQ(liste(fine), QByteArray("0 0"));
    }
}
