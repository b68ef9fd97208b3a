// The recently opened documents: eleven slots in memory, section MRU in the settings.
#include "shell/Generiche.h"

#include "platform/registry/Registry.h"

namespace Generiche
{

// Slots hold document codes; 0 marks a free one.
std::array<std::int32_t, 11> DocumentiRecenti{};

void GestisciMru(const QString &Operazione, std::int32_t CodDocumento)
{
    const QString section = QStringLiteral("MRU");
    const int last = int(DocumentiRecenti.size()) - 1;
    if (Operazione == QLatin1String("I")) {
        // The first free slot takes the code; a code already listed is not looked for.
        for (auto &slot : DocumentiRecenti) {
            if (slot == 0) {
                slot = CodDocumento;
                return;
            }
        }
        // Runs from the end so that a slot is copied before it is overwritten: slot 10 loses its
        // code, 9 moves to 10, and slot 0 is left for the new one.
        for (int i = last; i > 0; --i)
            DocumentiRecenti[i] = DocumentiRecenti[i - 1];
        DocumentiRecenti[0] = CodDocumento;
    } else if (Operazione == QLatin1String("L")) {
        for (int i = 0; i <= last; ++i) {
            const QString name = QString::number(i);
            // Stops at the first gap: with 0, 1 and 3 stored, slots 0 and 1 are read.
            if (!registry::settingExists(section, name))
                return;
            bool ok = false;
            const std::int32_t code = registry::getSetting(section, name).trimmed().toInt(&ok);
            if (!ok)
                return;
            DocumentiRecenti[i] = code;
        }
    } else if (Operazione == QLatin1String("M")) {
        for (int i = 0; i <= last; ++i) {
            // Free slots are written too, as 0, which reads back as free.
            if (!registry::saveSetting(section, QString::number(i),
                                       QString::number(DocumentiRecenti[i])))
                return;
        }
    }
}

} // namespace Generiche
