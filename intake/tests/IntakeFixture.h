// Shared set-up of the intake tests: an archive from the templates, storage units that are folders
// of the test's data root (each with its label), and helpers that fill the catalogue.
#pragma once

#include "database/tests/ArchivioFixture.h"

#include "intake/ControlliIntake.h"
#include "intake/TransazioneIntake.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Forms.h"
#include "protocol/ModDatiAgg.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>

namespace intake_test
{

using namespace archivio_test;

// The scanner system reads its configuration once per process: SANE's test backend with two
// sources, for every test of this program.
inline void configuraScanner()
{
    static QTemporaryDir cartella;
    static const bool fatto = [] {
        QFile dll(cartella.filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly))
            dll.write("test\n");
        dll.close();
        QFile conf(cartella.filePath(QStringLiteral("test.conf")));
        if (conf.open(QIODevice::WriteOnly))
            conf.write("number_of_devices 2\n");
        conf.close();
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(cartella.path()));
        return true;
    }();
    Q_UNUSED(fatto);
}

class FixtureIntake : public Archivio
{
protected:
    void SetUp() override
    {
        configuraScanner();
        Archivio::SetUp();
        volumi({{QStringLiteral("UNITA"), QStringLiteral("DATI")}});
        apri();
        ModDatiAgg::TipoNumerazione = 0;
    }
    void TearDown() override
    {
        ui::Forms::reset();
        velmora::system::setVolumeProvider({});
        Archivio::TearDown();
    }

    // The storage units: folders of the data root, each with its label.
    void volumi(const QList<std::pair<QString, QString>> &elenco)
    {
        QList<velmora::system::Volume> v;
        for (const auto &[cartella, etichetta] : elenco) {
            const QString radice = home + QLatin1Char('/') + cartella;
            QDir().mkpath(radice);
            velmora::system::Volume u;
            u.mountPoint = u.unit = QFileInfo(radice).canonicalFilePath();
            u.label = etichetta;
            u.driveType = velmora::system::DriveFixed;
            v << u;
        }
        velmora::system::setVolumeProvider([v] { return v; });
    }

    // A file of unit folder `cartella` (made with some text); its full path.
    QString pieno(const QString &relativo, const QByteArray &contenuto = "testo",
                  const QString &cartella = QStringLiteral("UNITA"))
    {
        return home + QLatin1Char('/') + file(cartella + QLatin1Char('/') + relativo, contenuto);
    }

    // Registers the unit of folder `cartella` as the archiving does.
    std::int32_t registraUnita(const QString &cartella = QStringLiteral("UNITA"),
                               const QString &etichetta = QStringLiteral("DATI"))
    {
        QString descr = QStringLiteral("Disco dati");
        MainDb::SpazioLavoro.BeginTrans();
        const std::int32_t c =
            MainDb::NuovoVolume(QFileInfo(home + QLatin1Char('/') + cartella).canonicalFilePath(),
                                etichetta, descr, QStringLiteral("FI"), QStringLiteral("A"), 0);
        MainDb::SpazioLavoro.CommitTrans();
        return c;
    }

    // Folder "Contratti" with subfolder "Affitti", author "Rossi" and type "txt".
    void catalogo()
    {
        MainDb::SpazioLavoro.BeginTrans();
        QString cdprop, tipo;
        MainDb::NuovaCartella(cdprop, tipo, QStringLiteral("Contratti"));
        MainDb::NuovaSottoCartella(QStringLiteral("Affitti"), tipo, cdprop, true);
        MainDb::NuovoAutore(QStringLiteral("Rossi"));
        MainDb::NuovoTipoDocumento(QStringLiteral("txt"));
        MainDb::SpazioLavoro.CommitTrans();
    }

    // The document's texts for a file with the catalogue's names.
    static intake::DatiIntake datiDocumento(const QString &percorso)
    {
        intake::DatiIntake d;
        d.Percorso = percorso;
        d.Titolo = QStringLiteral("Verbale");
        d.Cartella = QStringLiteral("Contratti");
        d.SottoCartella = QStringLiteral("Affitti");
        d.Autore = QStringLiteral("Rossi");
        d.TipoDocumento = QStringLiteral("txt");
        d.DataDocumento = QDate(2026, 3, 1);
        d.DataCreazione = QDate(2026, 3, 2);
        return d;
    }
};

} // namespace intake_test
