// The harness itself: a step fails on a window that throws and on a text of the other language's
// table; a text both tables hold is fine. On a made archive the first start opens the journey's
// copy of it, and the made archive never changes.
#include "tests/journeys/ViaggioExplorer.h"

#include "shell/StradeProgramma.h"
#include "tools/popola/Popola.h"

#include <QCryptographicHash>

#include <gtest/gtest-spi.h>

using namespace viaggi;

namespace
{

class Controlli : public Viaggio
{
protected:
    // The failures a step reports, without failing this test.
    QStringList fallimenti(const std::function<void()> &azione)
    {
        ::testing::TestPartResultArray risultati;
        {
            ::testing::ScopedFakeTestPartResultReporter intercetta(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &risultati);
            passo(QStringLiteral("prova"), azione);
        }
        QStringList m;
        for (int i = 0; i < risultati.size(); ++i)
            m << QString::fromUtf8(risultati.GetTestPartResult(i).message());
        return m;
    }
};

} // namespace

TEST_P(Controlli, AStepFailsOnAThrowAndATextOfTheOtherLanguage)
{
    // The English text of an id that differs between the languages, and one both tables share.
    int id = 1;
    while (id < 1074 &&
           (StringTable::entry(id).isEmpty() || StringTable::entry(5000 + id).isEmpty() ||
            testiLingua(Italiano).contains(normale(StringTable::entry(5000 + id)))))
        ++id;
    const QString inglese = StringTable::entry(5000 + id);

    QStringList f = fallimenti([] { throw std::runtime_error("guasto"); });
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f.at(0).contains(QStringLiteral("threw: guasto"))) << f.at(0).toStdString();

    QWidget finestra;
    auto *etichetta = new QLabel(&finestra);
    f = fallimenti([&] {
        etichetta->setText(QStringLiteral("Velmora"));
        finestra.show();
    });
    EXPECT_TRUE(f.isEmpty()) << f.join(u'\n').toStdString();
    f = fallimenti([&] { etichetta->setText(inglese); });
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f.at(0).contains(QStringLiteral("English table"))) << f.at(0).toStdString();
    finestra.hide();
}

INSTANTIATE_TEST_SUITE_P(Lingue, Controlli, ::testing::Values(Lingua{Italiano, false}), nomeLingua);

namespace
{

// The journeys on a small made archive, made as tools/make-archive makes one: with settings and
// data folders of its own, so the journey's first start still finds a new machine.
class SuArchivioFatto : public ViaggioExplorer
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fatto_.isValid());
        archivio_ = fatto_.filePath(QStringLiteral("archivio"));
        const QByteArray dati = qgetenv("VELMORA_DATA_HOME");
        const QByteArray impostazioni = qgetenv("VELMORA_CONFIG_HOME");
        qputenv("VELMORA_DATA_HOME", QFile::encodeName(fatto_.filePath(QStringLiteral("dati"))));
        qputenv("VELMORA_CONFIG_HOME",
                QFile::encodeName(fatto_.filePath(QStringLiteral("config"))));
        StradeProgramma::Installa();
        MainDb::CartellaAppo = fatto_.filePath(QStringLiteral("appo"));
        const popola::Esito e = popola::Genera(20, archivio_, {}, 8);
        MainDb::RimuoviCartellaPrivata();
        StatoModuli::azzeraTutti();
        qputenv("VELMORA_DATA_HOME", dati);
        qputenv("VELMORA_CONFIG_HOME", impostazioni);
        ASSERT_TRUE(e.ok) << e.errore.toStdString();
        grandePrima_ = qgetenv("VELMORA_JOURNEY_ARCHIVE");
        qputenv("VELMORA_JOURNEY_ARCHIVE", QFile::encodeName(archivio_));
        Viaggio::SetUp();
    }
    void TearDown() override
    {
        Viaggio::TearDown();
        if (grandePrima_.isEmpty())
            qunsetenv("VELMORA_JOURNEY_ARCHIVE");
        else
            qputenv("VELMORA_JOURNEY_ARCHIVE", grandePrima_);
    }

    // Every file of the made archive's folder, by name and content.
    QByteArray impronta() const
    {
        QStringList file;
        QDirIterator it(archivio_, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            file << it.next();
        file.sort();
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QString &f : std::as_const(file)) {
            QFile letto(f);
            h.addData(f.toUtf8());
            if (letto.open(QIODevice::ReadOnly))
                h.addData(letto.readAll());
        }
        return h.result();
    }

    QTemporaryDir fatto_;
    QString archivio_;
    QByteArray grandePrima_; // the large archive of the run, when there is one
};

} // namespace

TEST_P(SuArchivioFatto, TheFirstStartOpensACopyAndTheMadeArchiveStaysAsItWas)
{
    const QByteArray prima = impronta();
    avvia();
    ASSERT_NE(explorer(), nullptr);
    EXPECT_EQ(QDir(MainDb::CartellaDati).canonicalPath(), QDir(archivioIniziale()).canonicalPath());
    EXPECT_NE(QDir(MainDb::CartellaDati).canonicalPath(), QDir(archivio_).canonicalPath());
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt(), 20);
    EXPECT_NE(nodo(QStringLiteral("Corrispondenza")), nullptr) << "the made archive's folders";
    EXPECT_FALSE(
        QFile::exists(qEnvironmentVariable("VELMORA_DATA_HOME") + QStringLiteral("/DATABASE")))
        << "no default archive is made";

    // A folder made, a text file archived into it: the copy takes them.
    const QString nota = percorso(QStringLiteral("nota.txt"));
    {
        QFile f(nota);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Una nota\n");
    }
    nuovaCartella(QStringLiteral("Nuova"));
    archivia(QStringLiteral("Nuova"), {nota}, QStringLiteral("Disco locale"));
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt(), 21);
    EXPECT_EQ(impronta(), prima) << "the made archive changed";
}

INSTANTIATE_TEST_SUITE_P(Lingue, SuArchivioFatto, ::testing::Values(Lingua{Italiano, false}),
                         nomeLingua);
