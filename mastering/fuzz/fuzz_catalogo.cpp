// Arbitrary bytes as a volume's catalogue: opened as the aligning and the import open it, its
// identity, its documents for the check (which runs against an archive that knows every other
// code) and its documents with their names for the import, and each document's place inside the
// volume. A file the engine refuses is fine; a crash, a hang or a leak is not.
#include "mastering/CatalogoVolume.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    static QTemporaryDir cartella;
    verifica(cartella.isValid());
    {
        QFile file(cartella.filePath(QStringLiteral("VOLUME.MDB")));
        verifica(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        Master::CatalogoVolume catalogo(cartella.path());
        try {
            const QList<Master::DocumentoCatalogo> documenti =
                Master::DocumentiCatalogo(catalogo.Database());
            const QString identita = Master::IdentitaCatalogo(catalogo.Database());
            const Master::EsitoTolleranza esito = Master::ControllaTolleranza(
                documenti, identita, QStringLiteral("/archivio"),
                [](std::int32_t codice, QString &path) {
                    path = QStringLiteral("docs/%1").arg(codice);
                    return codice % 2 == 0;
                },
                QStringLiteral("Not matching:"));
            verifica(esito.esaminati <= documenti.size());
            verifica(esito.righe.size() == esito.mancanti + esito.diversi);
        } catch (const std::exception &) {
            // Input the reader refuses is part of what the target feeds it.
        }
        const QList<Master::DocumentoImport> importati =
            Master::DocumentiImport(catalogo.Database());
        for (const Master::DocumentoImport &d : importati) {
            verifica(!d.cartella.isEmpty() && !d.tipo.isEmpty() && !d.autore.isEmpty() &&
                     !d.sottocartella.isEmpty());
            const QString posto = Master::PosizioneNelVolume(cartella.path(), d.path);
            verifica(posto.isEmpty() || !QDir::cleanPath(posto).startsWith(QLatin1String("..")));
        }
    } catch (const std::exception &) {
        // Refused: damaged, not a catalogue, or beyond the limits for files from outside.
    }
    return 0;
}
