#include "protocol/ModDatiAgg.h"

#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/StatoModuli.h"
#include "database/EventiArchivio.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/registry/Registry.h"

#include <QDate>

namespace ModDatiAgg
{

std::int16_t AnnoProtocollo = 0;
QString SerieProtocollo = QStringLiteral(" ");
bool ProtocolloAttivo = false;
bool ProtocolloAutomatico = false;
std::int32_t TipoNumerazione = 3;

namespace
{
const bool registrato = StatoModuli::registra([] {
    AnnoProtocollo = 0;
    SerieProtocollo = QStringLiteral(" ");
    ProtocolloAttivo = ProtocolloAutomatico = false;
    TipoNumerazione = 3;
});
} // namespace

void CaricaImpostazioniProtocollo()
{
    const QString slot = QStringLiteral("%1").arg(MainDb::IndiceDatabase, 3, 10, QLatin1Char('0'));
    const QString section = QStringLiteral("Database");
    try {
        bool ok = false;
        const int year = registry::getSetting(section, QStringLiteral("AnnoCorrente") + slot,
                                              QString::number(QDate::currentDate().year()))
                             .trimmed()
                             .toInt(&ok);
        AnnoProtocollo =
            std::int16_t(ok && year > 0 && year < 32768 ? year : QDate::currentDate().year());
    } catch (const std::exception &) {
        AnnoProtocollo = std::int16_t(QDate::currentDate().year());
    }
    try {
        const QString serie = registry::getSetting(section, QStringLiteral("SerieCorrente") + slot,
                                                   QStringLiteral(" "));
        SerieProtocollo = serie.isEmpty() ? QStringLiteral(" ") : serie.left(1);
    } catch (const std::exception &) {
        SerieProtocollo = QStringLiteral(" ");
    }

    ProtocolloAttivo = false;
    ProtocolloAutomatico = false;
    TipoNumerazione = 3;
    Generiche::IndicizzaChiavi = true;
    try {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT Tpa, AttivaProtocollo, AutoProtocollo, SiKey FROM Setup"),
            QVariantList{}, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            const QVariant tpa = rs.value(0);
            ProtocolloAttivo = rs.value(1).toInt() == 1;
            ProtocolloAutomatico = rs.value(2).toInt() == 1;
            TipoNumerazione = tpa.isValid() ? tpa.toInt() : 3;
            const QVariant siKey = rs.value(3);
            Generiche::IndicizzaChiavi = !(siKey.isValid() && siKey.toInt() == 0);
        }
        rs.Close();
    } catch (const std::exception &) {
        ProtocolloAttivo = false;
        ProtocolloAutomatico = false;
        TipoNumerazione = 3;
        Generiche::IndicizzaChiavi = true;
    }
}

void TrovaIndiceDatabase()
{
    MainDb::IndiceDatabase = 0;
    // A Master never stored names the default folder, as the settings loader reads it.
    const QString master = registry::getSetting(
        QStringLiteral("Database"), QStringLiteral("Master"), common::defaultDatabaseFolder());
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i) {
        const QString &path = MainDb::ElencoPathArchivi[i];
        if (!path.isEmpty() && path == master) {
            MainDb::IndiceDatabase = i;
            return;
        }
    }
}

void SeguiArchivio()
{
    static bool collegato = false;
    if (collegato)
        return;
    collegato = true;
    EventiArchivio &eventi = EventiArchivio::istanza();
    QObject::connect(&eventi, &EventiArchivio::archivioAperto, &eventi, [&eventi] {
        CaricaImpostazioniProtocollo();
        Q_EMIT eventi.impostazioniProtocolloCaricate();
    });
}

bool AzzeraProtocolli(QString &Errore)
{
    try {
        db::Transaction transazione(MainDb::SpazioLavoro);
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Protocolli"), db::dbFailOnError);
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Progressivi"), db::dbFailOnError);
        transazione.commit();
        return true;
    } catch (const std::exception &e) {
        Errore = db::errorInfo(e).description;
        return false;
    }
}

} // namespace ModDatiAgg
