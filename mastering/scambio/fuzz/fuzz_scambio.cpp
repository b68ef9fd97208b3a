// Arbitrary bytes as each file the mastering run exchanges with its wizard and engine: passa.log,
// volumes.log, EXPORT.TXT and import.txt. Each reader ends, and what it gives holds: a mode in
// range or marked invalid, no more volume folders than announced,
// codes that are positive and listed once, stored paths found after the marker; what the writers
// write reads back.
#include "mastering/scambio/FileScambio.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace
{

void verifica(bool condizione)
{
    if (!condizione)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const Master::Passa p = Master::LeggiPassa(bytes);
    verifica(p.modoValido ? p.modo >= -32768 && p.modo <= 32767 : p.modo == -1);
    verifica(p.dimensioneVolume >= 0);
    verifica(!p.destinazione.contains(QLatin1Char('\n')));
    // What the wizard writes reads back, whatever the folder's name (a quote aside, which no
    // field can hold).
    if (!p.destinazione.contains(QLatin1Char('"')) && p.modoValido) {
        const Master::Passa q = Master::LeggiPassa(Master::ScriviPassa(p));
        verifica(q.destinazione == p.destinazione.trimmed() || q.destinazione == p.destinazione);
        verifica(q.modo == p.modo && q.uscita == p.uscita);
    }

    const Master::ListaVolumi v = Master::LeggiListaVolumi(bytes);
    verifica(v.cartelle.size() <= qMax(0, v.numero));
    verifica(v.numero >= -32768 && v.numero <= 32767);
    for (const QString &cartella : v.cartelle)
        verifica(cartella.size() <= bytes.size());

    for (const Master::RigaExport &r : Master::LeggiExport(bytes)) {
        verifica(r.codice > 0 && !r.percorso.isEmpty());
        verifica(r.percorsoMemorizzato.isEmpty() || r.percorso.endsWith(r.percorsoMemorizzato));
    }

    const QList<std::int32_t> codici = Master::LeggiCodiciImport(bytes);
    verifica(QSet<std::int32_t>(codici.begin(), codici.end()).size() == codici.size());
    for (const std::int32_t c : codici)
        verifica(c > 0);
    return 0;
}
