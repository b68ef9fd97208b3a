/*
 * Measures the record length, cuts records into fields and reads forward to the next record worth
 * keeping. The length from LunghezzaRecordStampa goes into LeggiRecordStampa, which decodes each
 * block through the kCampi table and lets Tenuto decide. Between calls only the device's position
 * is kept.
 */
#include "printouts/RecordStampa.h"

#include "platform/fulltext/TextExtractor.h"

#include <QIODevice>

#include <array>

namespace
{

struct Campo {
    QString RecordStampa::*membro;
    int inizio; // 1-based
    int larghezza;
};

// The fields adjoin without gaps, and the last ends at 489 + 62 - 1 = 550, the number of bytes
// LeggiRecordStampa decodes.
const std::array<Campo, 18> kCampi = {{
    {&RecordStampa::Tipo, 1, 1},
    {&RecordStampa::Anno, 2, 4},
    {&RecordStampa::NumeroTipo, 6, 4},
    {&RecordStampa::Campo4, 10, 4},
    {&RecordStampa::Periodo, 14, 5},
    {&RecordStampa::Campo6, 19, 12},
    {&RecordStampa::Titolo, 31, 30},
    {&RecordStampa::Campo8, 61, 150},
    {&RecordStampa::Autore, 211, 10},
    {&RecordStampa::DataCreazione, 221, 10},
    {&RecordStampa::Campo11, 231, 8},
    {&RecordStampa::CodiceCartella, 239, 16},
    {&RecordStampa::NomeCartella, 255, 50},
    {&RecordStampa::Campo14, 305, 10},
    {&RecordStampa::Campo15, 315, 12},
    {&RecordStampa::PercorsoStampa, 327, 160},
    {&RecordStampa::Stampabile, 487, 2},
    {&RecordStampa::Campo18, 489, 62},
}};

} // namespace

bool RecordStampa::Tenuto() const
{
    return Tipo == QLatin1String("B") ||
           (Tipo == QLatin1String("A") && Stampabile.startsWith(QLatin1Char('D')));
}

namespace Praxo
{

void DecodificaRecordStampa(const QString &buffer, RecordStampa &record)
{
    for (const Campo &c : kCampi)
        record.*c.membro = buffer.mid(c.inizio - 1, c.larghezza).leftJustified(c.larghezza);
}

std::int32_t LunghezzaRecordStampa(const QByteArray &inizio)
{
    const QByteArray testa = inizio.left(1100);
    const auto marcatore = [&](qsizetype da) { // 1-based position, 0 when none
        const qsizetype i = testa.indexOf('X', da - 1);
        return i < 0 ? std::int32_t(0) : std::int32_t(i + 1);
    };
    // Markers at 545 and 1095 give 550. Without a first marker both searches start at 545 and the
    // result is 0; without a second it is negative.
    const std::int32_t p = marcatore(545);
    const std::int32_t q = marcatore(p + 545);
    return q - p;
}

} // namespace Praxo

namespace MainApi2
{

bool LeggiRecordStampa(QIODevice &file, RecordStampa &record, std::int32_t &scartati,
                       std::int32_t lunghezza)
{
    if (lunghezza <= 0)
        return true;
    const auto leggi = [&] {
        const QByteArray dati = file.read(lunghezza);
        // An incomplete last record counts as the end.
        if (dati.size() < lunghezza)
            return false;
        Praxo::DecodificaRecordStampa(velmora::fulltext::decodeWindows1252(dati.left(550)), record);
        return true;
    };
    if (!leggi())
        return true;
    // Tested only for the first record of each call; later unknown kinds are discarded by the
    // loop.
    if (record.Tipo != QLatin1String("A") && record.Tipo != QLatin1String("B"))
        return true;
    while (!record.Tenuto()) {
        ++scartati;
        if (!leggi())
            return true;
    }
    return false;
}

} // namespace MainApi2
