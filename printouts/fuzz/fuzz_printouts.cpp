// Arbitrary bytes as a print-archive data file and as a text printout: the record length, every
// record the reader hands out (each field at its width, the reader always ending), and every
// line of the printout (the position always moving forward, the last line ending at the data's
// end).
#include "printouts/Praxo.h"
#include "printouts/RecordStampa.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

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
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The data file: the length from the file itself, then a few short ones the input's first
    // byte picks, so that many records are read.
    const std::int32_t trovata = Praxo::LunghezzaRecordStampa(bytes);
    verifica(trovata <= 1100);
    for (std::int32_t lunghezza : {trovata, std::int32_t(size ? 1 + data[0] % 40 : 1)}) {
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        RecordStampa r;
        std::int32_t scartati = 0;
        int letti = 0;
        while (!MainApi2::LeggiRecordStampa(file, r, scartati, lunghezza)) {
            verifica(r.Tenuto());
            verifica(r.PercorsoStampa.size() == 160 && r.Campo18.size() == 62);
            verifica(++letti <= qsizetype(size));
        }
        verifica(scartati >= 0 && scartati + letti <= qsizetype(size));
    }

    // The printout's lines.
    QBuffer testo(&bytes);
    testo.open(QIODevice::ReadOnly);
    std::int64_t posizione = 1;
    while (posizione <= std::int64_t(size)) {
        const std::int64_t prima = posizione;
        const QString riga = Praxo::LeggiRiga(testo, posizione);
        verifica(posizione > prima);
        Praxo::TogliFineRiga(riga);
    }
    verifica(posizione == std::int64_t(size) + 1);
    return 0;
}
