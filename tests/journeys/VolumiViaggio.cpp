// CD volumes: a volume written by another archive imported through the mastering menu, then a
// volume of this archive's documents aligned to through the same menu, each catalogue chosen in
// the file dialog; an import whose documents are not all written, each listed with why; and an
// import from a folder that is gone, whose failure the user reads and the program's log keeps
// with its number and the place that showed it.
#include "tests/journeys/Viaggio.h"

#include "access/StatoAccesso.h"
#include "platform/system/Volumes.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace viaggi;

namespace
{

class Volumi : public Viaggio
{
protected:
    void SetUp() override
    {
        Viaggio::SetUp();
        // A CD in its drive, beside the fixed disk.
        QList<velmora::system::Volume> volumi =
            velmora::test::fixedVolumes(percorso(QStringLiteral("disco")), {QStringLiteral("D")});
        QDir().mkpath(percorso(QStringLiteral("cd")));
        velmora::system::Volume cd;
        cd.mountPoint = cd.unit = QFileInfo(percorso(QStringLiteral("cd"))).canonicalFilePath();
        cd.label = QStringLiteral("CD1");
        cd.fsType = QStringLiteral("iso9660");
        cd.driveType = velmora::system::DriveCdRom;
        volumi.prepend(cd);
        velmora::system::setVolumeProvider([volumi] { return volumi; });
    }
    void TearDown() override
    {
        velmora::system::setVolumeProvider({});
        Viaggio::TearDown();
    }

    // VOLUME.MDB of volume folder `cartella` (on the CD), naming archive `identita`, with one
    // document per path (code, path), each file written on the volume.
    QString catalogo(const QString &cartella, const QString &identita,
                     const QList<QPair<std::int32_t, QString>> &documenti)
    {
        const QString dir = percorso(QStringLiteral("cd/") + cartella);
        QDir().mkpath(dir);
        const QString file = dir + QStringLiteral("/VOLUME.MDB");
        EXPECT_TRUE(
            QFile::copy(velmora::test::programDir() + QStringLiteral("/CDEMPTY.MDB"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        {
            db::Database d = ws.OpenDatabase(file);
            d.Execute(QStringLiteral("INSERT INTO Tid VALUES (?, '', '', '', '')"), {identita},
                      db::dbFailOnError);
            d.Execute(QStringLiteral("INSERT INTO Tnomi VALUES ('Clienti', 'C7', 'F')"));
            d.Execute(QStringLiteral("INSERT INTO Tautori VALUES (0, 'DEFAULT')"));
            for (const auto &[codice, path] : documenti) {
                d.Execute(QStringLiteral(
                              "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                              "sottocartella, path, cdunita, cdautore, tipodocumento, titolo, "
                              "dtdocumento, dtcreazione, dtultlettura, pagina, provenienza, "
                              "masterizzato) VALUES (?, 'C7', 'F', 0, ?, 1, 0, 0, ?, '20240105', "
                              "'20240105', '20240105', 1, 'ESTER', 'M')"),
                          {codice, path, QFileInfo(path).baseName()}, db::dbFailOnError);
                QDir().mkpath(QFileInfo(dir + QLatin1Char('/') + path).path());
                QFile f(dir + QLatin1Char('/') + path);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("contenuto");
            }
        }
        ws.Close();
        return file;
    }
    static int conta(const QString &sql)
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, {}, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    }
};

} // namespace

TEST_P(Volumi, AVolumeImportedAndAnotherAlignedFromTheMasteringMenu)
{
    avvia();
    // What the run would show in another program is not opened: no test starts one.
    Accesso::strade().ShellExecute = [](const QString &, const QString &) { return 42; };
    Accesso::strade().Avvia = [](const QString &, const QStringList &) { return true; };
    ASSERT_NE(main_, nullptr);
    // The archive's documents before: the aligned volume holds the journey's own.
    const QVariantList ultimo{
        conta(QStringLiteral("SELECT COALESCE(MAX(coddocumento), 0) FROM Tdocumenti"))};

    // Another archive's volume: its two documents join this archive, on the CD.
    const QString altro = catalogo(
        QStringLiteral("VOL001"), QStringLiteral("/altro/archivio"),
        {{11, QStringLiteral("docs/lettera.txt")}, {12, QStringLiteral("docs/fattura.txt")}});
    script()
        .answerOpen({altro})
        .answerInput(QStringLiteral("Disco dei clienti")) // the CD is a new unit
        .answerMsgBox(ui::vbOK);                          // the totals
    menu("MnuImporta");
    script().verify();
    EXPECT_EQ(script().last().text,
              testo(596) + QStringLiteral(" 2\n") + testo(699) + QStringLiteral(" 0"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti d, Tdevice u WHERE "
                                   "u.cdunita = d.cdunita AND u.unita = 'CD' AND u.label = 'CD1' "
                                   "AND d.path LIKE 'VOL001/docs/%'")),
              2);

    // This archive's documents burnt again on a second volume: aligned to it.
    QList<QPair<std::int32_t, QString>> nostri;
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT coddocumento, path FROM Tdocumenti WHERE coddocumento > ? "
                           "ORDER BY coddocumento"),
            ultimo, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            nostri.append({rs.value(0).toInt(), rs.value(1).toString()});
    }
    ASSERT_EQ(nostri.size(), 2);
    const QString nostro = catalogo(QStringLiteral("VOL002"), MainDb::CartellaDati, nostri);
    script().answerOpen({nostro}).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes);
    menu("MnuAggiorna");
    script().verify();
    EXPECT_EQ(script().last().text, testo(1020));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE path LIKE "
                                   "'VOL002/VOL001/docs/%'")),
              2);
}

TEST_P(Volumi, AnImportListsEveryDocumentItDoesNotWriteAndWhy)
{
    avvia();
    ASSERT_NE(main_, nullptr);
    Accesso::strade().ShellExecute = [](const QString &, const QString &) { return 42; };
    QStringList aperti;
    Accesso::strade().Avvia = [&](const QString &, const QStringList &argomenti) {
        aperti << argomenti;
        return true;
    };
    // A volume whose catalogue names, in its order: a document; a path with a line break, whose
    // second line names a file outside the volume; the first document again; a name too long to
    // store; a path through a link of the volume folder to a folder outside it, to a file not
    // there yet.
    const QString fuori = percorso(QStringLiteral("fuori"));
    QDir().mkpath(fuori);
    QFile segreto(fuori + QStringLiteral("/segreto.txt"));
    ASSERT_TRUE(segreto.open(QIODevice::WriteOnly));
    segreto.close();
    const QString lungo =
        QStringLiteral("docs/") + QString(246, QLatin1Char('x')) + QStringLiteral(".txt");
    const QString riga = QStringLiteral("docs/nota.txt\r\n999 ") + segreto.fileName();
    const QString volume = catalogo(QStringLiteral("VOL001"), QStringLiteral("/altro/archivio"),
                                    {{11, QStringLiteral("docs/lettera.txt")},
                                     {12, riga},
                                     {14, QStringLiteral("docs/lettera.txt")}});
    const QString cartella = QFileInfo(volume).path();
    ASSERT_TRUE(QFile::link(fuori, cartella + QStringLiteral("/collegata")));
    {
        db::Workspace ws = db::DBEngine::CreateWorkspace();
        db::Database d = ws.OpenDatabase(volume);
        for (const auto &[codice, path] :
             {std::pair{15, lungo}, std::pair{13, QStringLiteral("collegata/nuovo.txt")}})
            d.Execute(QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                                     "sottocartella, path, cdunita, cdautore, tipodocumento, "
                                     "titolo, dtdocumento, dtcreazione, dtultlettura, pagina, "
                                     "provenienza, masterizzato) VALUES (?, 'C7', 'F', 0, ?, 1, 0, "
                                     "0, 'nuovo', '20240105', '20240105', '20240105', 1, 'ESTER', "
                                     "'M')"),
                      {codice, path}, db::dbFailOnError);
        d.Close();
        ws.Close();
    }
    const int prima = conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"));

    script()
        .answerOpen({volume})
        .answerInput(QStringLiteral("Disco dei clienti")) // the CD is a new unit
        .answerMsgBox(ui::vbOK)                           // the name is too long to store
        .answerMsgBox(ui::vbOK)                           // the totals
        .answerMsgBox(ui::vbYes);                         // read the error list
    menu("MnuImporta");
    script().verify();
    const QList<velmora::test::ShownDialog> &visti = script().shown();
    ASSERT_GE(visti.size(), 3);
    EXPECT_EQ(visti.at(visti.size() - 2).text,
              testo(596) + QStringLiteral(" 1\n") + testo(699) + QStringLiteral(" 4"));
    EXPECT_EQ(visti.last().text, testo(719) + QStringLiteral("\n") + testo(720));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), prima + 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE path LIKE '%segreto%' "
                                   "OR path LIKE '%nuovo%' OR path LIKE '%fuori%'")),
              0);

    // The list, shown in the text program: one line per document not written, saying why.
    ASSERT_EQ(aperti.size(), 1);
    QFile errori(aperti.first());
    ASSERT_TRUE(errori.open(QIODevice::ReadOnly));
    const QStringList righe =
        QString::fromUtf8(errori.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(righe, (QStringList{
                         testo(765) + QStringLiteral(" docs/nota.txt\u240d\u240a999 ") +
                             segreto.fileName(),
                         testo(766) + QStringLiteral(" docs/lettera.txt"),
                         testo(767) + QLatin1Char(' ') + lungo + QStringLiteral(" (") +
                             testo(361).trimmed() + QLatin1Char(')'),
                         testo(984) + QStringLiteral(" collegata/nuovo.txt"),
                     }));
}

TEST_P(Volumi, AnImportFromAFolderThatIsGoneIsShownAndLoggedWithItsNumberAndPlace)
{
    avvia();
    ASSERT_NE(main_, nullptr);
    const int prima = conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"));

    // The catalogue chosen lies in a folder of the CD that is no longer there.
    script().answerOpen({percorso(QStringLiteral("cd/VOL404/VOLUME.MDB"))}).answerMsgBox(ui::vbOK);
    menu("MnuImporta");
    script().verify();
    const QString mostrato = script().last().text;
    EXPECT_TRUE(mostrato.contains(QLatin1String("VOL404"))) << mostrato.toStdString();
    EXPECT_EQ(script().last().buttons, ui::vbExclamation);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), prima);

    // The log in the data root holds the same failure: its number, where it was shown, the text.
    QFile log(
        QDir(qEnvironmentVariable("VELMORA_DATA_HOME")).filePath(QStringLiteral("velmora32.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString luogo = QStringLiteral(" W velmora.common: shown: error %1 at "
                                         "mastering/ImportaVolume.cpp:")
                              .arg(db::err::InvalidPath);
    QStringList righe;
    for (const QString &riga : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
        if (riga.contains(luogo))
            righe << riga;
    ASSERT_EQ(righe.size(), 1) << "no line of the import's failure in the log";
    EXPECT_TRUE(righe.first().contains(QLatin1String("ImportaVolume(")));
    EXPECT_TRUE(righe.first().endsWith(QStringLiteral(" - ") + mostrato))
        << righe.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lingue, Volumi, lingueEMotori(), nomeLingua);
