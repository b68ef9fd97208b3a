#include "shell/ModDatiAgg.h"

#include "platform/registry/Registry.h"
#include "shell/Folders.h"
#include "shell/MainDbOpzioni.h"

namespace ModDatiAgg
{

void TrovaIndiceDatabase()
{
    MainDb::IndiceDatabase = 0;
    // A Master never stored names the default folder, as the settings loader reads it.
    const QString master = registry::getSetting(
        QStringLiteral("Database"), QStringLiteral("Master"), shell::defaultDatabaseFolder());
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i) {
        const QString &path = MainDb::ElencoPathArchivi[i];
        if (!path.isEmpty() && path == master) {
            MainDb::IndiceDatabase = i;
            return;
        }
    }
}

} // namespace ModDatiAgg
