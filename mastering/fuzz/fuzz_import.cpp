// Arbitrary bytes as a volume's document list import.txt and as the volume list volumes.log:
// every code kept once and never 0, every value of the list read until the list ends.
#include "mastering/FileScambio.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <exception>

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
    const QByteArray byte(reinterpret_cast<const char *>(data), qsizetype(size));

    const QList<std::int32_t> codici = Master::CodiciImport(byte);
    QSet<std::int32_t> visti;
    for (const std::int32_t c : codici) {
        verifica(c != 0);
        verifica(!visti.contains(c));
        visti.insert(c);
    }
    verifica(codici.size() <= Master::RigheScambio(byte).size());

    Master::ElencoVolumi elenco;
    elenco.Carica(byte);
    try {
        elenco.Stato();
        const int n = elenco.Numero();
        for (int i = 0; i < n; ++i) {
            const QString cartella = elenco.Cartella();
            verifica(cartella.size() <= qsizetype(size));
        }
    } catch (const std::exception &) {
        // A short list, or a count beyond 16 bits: the reading ends there.
    }
    for (const QString &riga : Master::RigheScambio(byte))
        verifica(Master::CampoScambio(riga).size() <= riga.size());
    return 0;
}
