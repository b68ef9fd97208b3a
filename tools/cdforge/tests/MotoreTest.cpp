// The mastering engine: the volumes it builds from a burn list, and the volume written as an image
// or onto a disc with xorriso.
#include "tools/cdforge/Motore.h"

#include "mastering/CartellaTemporanea.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace
{

// Each test gets its own folder, removed with the fixture. volumes.log lies outside it, in
// Master::CartellaTemporanea(), so a test reads it right after the build it checks.
class Motore : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString percorso(const QString &relativo) const { return dir.filePath(relativo); }

    // A file of `byte` bytes at `relativo` in the test's folder.
    QString file(const QString &relativo, qint64 byte)
    {
        const QString p = percorso(relativo);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(byte, 'x'));
        return p;
    }

    // A burn list of the files below the test's folder, unit "<test folder>/unita".
    QString lista(const QList<QPair<int, QString>> &documenti)
    {
        // The relative paths go into the lines as given, so a test can pass one with a leading
        // slash. The list file is closed on return, before the engine reads it.
        QString testo;
        for (const auto &[codice, relativo] : documenti)
            testo +=
                Master::RigaExportScritta(codice, percorso(QStringLiteral("unita")), relativo) +
                QStringLiteral("\r\n");
        const QString p = percorso(QStringLiteral("EXPORT.TXT"));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo.toUtf8());
        return p;
    }

    // Reads the outcome of the latest build. A log that cannot be opened gives a default-made
    // list.
    static Master::ListaVolumi volumi()
    {
        QFile f(QDir(Master::CartellaTemporanea()).filePath(QStringLiteral("volumes.log")));
        return f.open(QIODevice::ReadOnly) ? Master::LeggiListaVolumi(f.readAll())
                                           : Master::ListaVolumi{};
    }
};

} // namespace

// The limit is not all available to files: three of 900 KiB, 2,700 KiB together, already need a
// second volume although the limit is 6 MB.
TEST_F(Motore, SplitsTheListIntoVolumesWithTheFilesAtTheirStoredPaths)
{
    for (const char *nome : {"unita/a/1.pdf", "unita/a/2.pdf", "unita/b/3.pdf"})
        file(QString::fromLatin1(nome), 900 * 1024);
    QDir().mkpath(percorso(QStringLiteral("dest")));
    Master::Passa risposte;
    risposte.dimensioneVolume = 6 * Master::kMegabyte; // two of the files fit a volume
    QString errore;
    ASSERT_TRUE(cdforge::CostruisciVolumi(lista({{11, QStringLiteral("a/1.pdf")},
                                                 {12, QStringLiteral("a/2.pdf")},
                                                 {13, QStringLiteral("/b/3.pdf")}}),
                                          percorso(QStringLiteral("dest")), risposte, errore))
        << errore.toStdString();
    const Master::ListaVolumi e = volumi();
    EXPECT_EQ(e.stato, 1);
    ASSERT_EQ(e.cartelle.size(), 2);
    EXPECT_NE(e.cartelle[0], e.cartelle[1]);
    // The volume folders lie directly in the destination, with no level between.
    for (const QString &c : e.cartelle)
        EXPECT_EQ(QFileInfo(c).absolutePath(), percorso(QStringLiteral("dest")));
    EXPECT_TRUE(QFileInfo(e.cartelle[0] + QStringLiteral("/a/1.pdf")).isFile());
    EXPECT_TRUE(QFileInfo(e.cartelle[0] + QStringLiteral("/a/2.pdf")).isFile());
    EXPECT_TRUE(QFileInfo(e.cartelle[1] + QStringLiteral("/b/3.pdf")).isFile());
    // The second volume's import.txt must hold its own document and nothing else, since the whole
    // content is compared. The path is stored without the leading slash the list gave it.
    QFile importa(e.cartelle[1] + QStringLiteral("/import.txt"));
    ASSERT_TRUE(importa.open(QIODevice::ReadOnly));
    EXPECT_EQ(importa.readAll(), Master::RigaImport(13, QStringLiteral("b/3.pdf")));
}

// One bad file fails the whole list, even when a good one comes before it.
TEST_F(Motore, AFileTooLargeOrUnreadableGivesStatusZeroAndNoVolume)
{
    file(QStringLiteral("unita/piccolo.pdf"), 10);
    file(QStringLiteral("unita/grande.pdf"), 3 * Master::kMegabyte);
    QDir().mkpath(percorso(QStringLiteral("dest")));
    Master::Passa risposte;
    risposte.dimensioneVolume = 6 * Master::kMegabyte;
    // The first name is a file of 3 MB, too large for the 6 MB limit; the second was never
    // created. The list is written anew for each.
    for (const QString &manca : {QStringLiteral("grande.pdf"), QStringLiteral("manca.pdf")}) {
        QString errore;
        EXPECT_FALSE(
            cdforge::CostruisciVolumi(lista({{1, QStringLiteral("piccolo.pdf")}, {2, manca}}),
                                      percorso(QStringLiteral("dest")), risposte, errore));
        EXPECT_EQ(volumi().stato, 0) << manca.toStdString();
        // The small file listed first must not leave a volume folder behind.
        EXPECT_TRUE(QDir(percorso(QStringLiteral("dest"))).isEmpty());
    }
}

TEST_F(Motore, StoredPathsStayInsideTheVolumeAndLabelsAreNotReused)
{
    // Parts made of one or two dots are dropped, not resolved against the part before them.
    EXPECT_EQ(cdforge::PercorsoSicuro(QStringLiteral("../../etc/./passwd")),
              QStringLiteral("etc/passwd"));
    // A backslash separates parts just as a slash does, and empty parts vanish.
    EXPECT_EQ(cdforge::PercorsoSicuro(QStringLiteral("/a\\b//c")), QStringLiteral("a/b/c"));
    // The function tells whether a label is already taken; here none is.
    const QStringList prime = cdforge::Etichette(2, [](const QString &) { return false; });
    ASSERT_EQ(prime.size(), 2);
    EXPECT_TRUE(prime[0].endsWith(QStringLiteral("_01")));
    // With the first two labels reported as taken, the engine must find others.
    const QStringList altre =
        cdforge::Etichette(2, [&](const QString &e) { return prime.contains(e); });
    EXPECT_NE(altre[0], prime[0]);
    EXPECT_NE(altre[1], prime[1]);
    EXPECT_LE(altre[0].size(), 32); // an ISO 9660 volume id
}

TEST_F(Motore, AVolumeWrittenAsAnImageOrOntoABlankDiscThenItsFolderGoes)
{
    const QString volume = percorso(QStringLiteral("lavoro/VM_PROVA_01"));
    // A successful write removes the volume folder, so this has to run again before the next
    // write.
    auto prepara = [&] {
        file(QStringLiteral("lavoro/VM_PROVA_01/a/1.txt"), 5);
        file(QStringLiteral("lavoro/VM_PROVA_01/import.txt"), 3);
    };
    // Lists the regular files of an image or a disc. If xorriso does not start, the text is empty
    // and the checks on it fail.
    auto contenuto = [&](const QString &unita) {
        QProcess x;
        x.start(QStringLiteral("xorriso"),
                {QStringLiteral("-indev"), unita, QStringLiteral("-find"), QStringLiteral("/"),
                 QStringLiteral("-type"), QStringLiteral("f")});
        x.waitForFinished();
        return QString::fromLocal8Bit(x.readAllStandardOutput());
    };
    QDir().mkpath(percorso(QStringLiteral("immagini")));
    prepara();
    QString errore;
    ASSERT_TRUE(cdforge::ScriviVolume(volume, percorso(QStringLiteral("immagini")),
                                      Master::Uscita::Immagini, errore, {}))
        << errore.toStdString();
    // The folder is used up by a successful write.
    EXPECT_FALSE(QFileInfo::exists(volume));
    // The image takes its name from the volume folder.
    const QString iso = percorso(QStringLiteral("immagini/VM_PROVA_01.iso"));
    EXPECT_TRUE(contenuto(QStringLiteral("stdio:") + iso).contains(QStringLiteral("/a/1.txt")));

    // A disc: xorriso's file-backed drive, blank while its file is empty. A written one is
    // refused until the user gives up.
    const QString disco = percorso(QStringLiteral("disco.iso"));
    // Creates the file with no content; the temporary QFile closes it at the end of the statement.
    QFile(disco).open(QIODevice::WriteOnly);
    prepara();
    ASSERT_TRUE(cdforge::ScriviVolume(volume, QStringLiteral("stdio:") + disco,
                                      Master::Uscita::Dischi, errore, {}))
        << errore.toStdString();
    EXPECT_TRUE(
        contenuto(QStringLiteral("stdio:") + disco).contains(QStringLiteral("/import.txt")));
    prepara();
    // The disc now holds the previous volume, so the engine has to ask for a blank one. The answer
    // false stops it after a single question.
    int chieste = 0;
    EXPECT_FALSE(cdforge::ScriviVolume(volume, QStringLiteral("stdio:") + disco,
                                       Master::Uscita::Dischi, errore, [&](const QString &) {
                                           ++chieste;
                                           return false;
                                       }));
    EXPECT_EQ(chieste, 1);
    // Giving up on the disc keeps the volume folder, unlike a successful write.
    EXPECT_TRUE(QFileInfo::exists(volume));
}

TEST_F(Motore, ALineLeadingOutsideItsUnitsPrefixCopiesNothing)
{
    file(QStringLiteral("unita/a/1.pdf"), 10);
    // This file really exists, so the refusal of its line below comes from the tab in the path and
    // not from a missing file.
    file(QStringLiteral("unita/a/\t1.pdf"), 10);
    const QString segreto = file(QStringLiteral("fuori/segreto.txt"), 10);
    // Links inside the unit: one to a file of the unit, one out of it.
    ASSERT_TRUE(QFile::link(percorso(QStringLiteral("unita/a/1.pdf")),
                            percorso(QStringLiteral("unita/dentro.pdf"))));
    // A link to a folder: unita/via/segreto.txt opens an existing file although its path reads as
    // if it lay in the unit.
    ASSERT_TRUE(
        QFile::link(percorso(QStringLiteral("fuori")), percorso(QStringLiteral("unita/via"))));
    const QString dest = percorso(QStringLiteral("dest"));
    QDir().mkpath(dest);
    const QString prefisso = percorso(QStringLiteral("unita"));
    // Writes the lines verbatim, unlike lista, so that malformed ones reach the engine. The close
    // matters: without it buffered text might not be on disk when the engine reads the list.
    auto costruisci = [&](const QString &righe) {
        QFile f(percorso(QStringLiteral("EXPORT.TXT")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(righe.toUtf8());
        f.close();
        QString errore;
        return cdforge::CostruisciVolumi(f.fileName(), dest, Master::Passa{}, errore);
    };
    // The "/./" marks where the unit's prefix ends and the stored path begins, here a/1.pdf.
    const QString buona = QStringLiteral("1 %1/./a/1.pdf\r\n").arg(prefisso);
    // In order: no prefix mark, a climb with "..", a link leading out, and a control character in
    // the name.
    const QString fuori[] = {
        // A second line smuggled in by a path with a line break names no prefix.
        QStringLiteral("999 %1\r\n").arg(segreto),
        QStringLiteral("999 %1/./../fuori/segreto.txt\r\n").arg(prefisso),
        QStringLiteral("999 %1/./via/segreto.txt\r\n").arg(prefisso),
        QStringLiteral("999 %1/./a/\t1.pdf\r\n").arg(prefisso),
    };
    // The good line stands first each time, so an empty destination shows that one bad line stops
    // the whole list.
    for (const QString &riga : fuori) {
        EXPECT_FALSE(costruisci(buona + riga)) << riga.toStdString();
        EXPECT_EQ(volumi().stato, 0) << riga.toStdString();
        EXPECT_TRUE(QDir(dest).isEmpty()) << riga.toStdString();
    }
    // A link that stays inside the unit is followed.
    ASSERT_TRUE(costruisci(buona + QStringLiteral("2 %1/./dentro.pdf\r\n").arg(prefisso)));
    const Master::ListaVolumi e = volumi();
    ASSERT_EQ(e.cartelle.size(), 1);
    // The file is stored under the link's name, not under that of its target.
    EXPECT_TRUE(QFileInfo(e.cartelle[0] + QStringLiteral("/dentro.pdf")).isFile());
}

// Asked to end (SIGTERM, as the archive's Cancel sends it), the engine starts no xorriso and
// leaves nothing of its work: the list builds no volume folder and says so in volumes.log, and
// a volume to be written leaves no image, no ".part" and no folder.
TEST_F(Motore, AskedToEndItWritesNothingAndRemovesTheVolumeItWasGiven)
{
    // Has to precede the raise: with the default handling SIGTERM would end the test program.
    cdforge::SeguiFine();
    ASSERT_FALSE(cdforge::Annullato());
    // Nothing in this test clears the request, so a test that must build or write has to run
    // before it when both share a process.
    std::raise(SIGTERM);
    ASSERT_TRUE(cdforge::Annullato());

    file(QStringLiteral("unita/a/1.txt"), 5);
    file(QStringLiteral("unita/b/2.txt"), 5);
    const QString cartelle = percorso(QStringLiteral("cartelle"));
    QDir().mkpath(cartelle);
    Master::Passa risposte;
    risposte.uscita = Master::Uscita::Cartelle;
    QString errore;
    EXPECT_FALSE(cdforge::CostruisciVolumi(
        lista({{11, QStringLiteral("a/1.txt")}, {12, QStringLiteral("b/2.txt")}}), cartelle,
        risposte, errore));
    EXPECT_EQ(QDir(cartelle).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(volumi().stato, 0);

    const QString immagini = percorso(QStringLiteral("immagini"));
    QDir().mkpath(immagini);
    // The folder is filled anew in each round, because the cancelled write removes it.
    for (const Master::Uscita uscita : {Master::Uscita::Immagini, Master::Uscita::Dischi}) {
        const QString volume = percorso(QStringLiteral("lavoro/VM_PROVA_01"));
        file(QStringLiteral("lavoro/VM_PROVA_01/a/1.txt"), 5);
        const QString disco = percorso(QStringLiteral("disco.iso"));
        // Opening for writing empties the file, which makes it a blank disc.
        QFile(disco).open(QIODevice::WriteOnly);
        EXPECT_FALSE(cdforge::ScriviVolume(
            volume,
            uscita == Master::Uscita::Immagini ? immagini : QStringLiteral("stdio:") + disco,
            uscita, errore, {}));
        // A cancelled write removes the folder, while a refused disc in the test above keeps it.
        EXPECT_FALSE(QFileInfo::exists(volume));
        EXPECT_EQ(QDir(immagini).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // Still blank: not a byte reached the disc.
        EXPECT_EQ(QFileInfo(disco).size(), 0);
    }
}
