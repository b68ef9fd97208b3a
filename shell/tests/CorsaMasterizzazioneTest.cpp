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
#include "platform/system/ShareMount.h"
#include "platform/system/Volumes.h"
#include "search/Strade.h"
#include "shell/FrmStatus.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <functional>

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
