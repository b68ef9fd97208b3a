#include "protocol/ModDatiAgg.h"

#include "database/MainDb.h"
#include "platform/registry/Registry.h"
#include "shell/Generiche.h"

#include <QDate>

namespace ModDatiAgg
{

std::int16_t AnnoProtocollo = 0;
QString SerieProtocollo = QStringLiteral(" ");
bool ProtocolloAttivo = false;
bool ProtocolloAutomatico = false;
std::int32_t TipoNumerazione = 3;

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

} // namespace ModDatiAgg
