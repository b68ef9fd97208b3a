// The list of archives: slots DbPath<nnn> and DbDesc<nnn> of section Database.
#include "database/ElencoArchivi.h"

#include "common/Folders.h"
#include "common/MainDbOpzioni.h"
#include "platform/registry/Registry.h"

#include <QHash>

namespace MainApi2
{

namespace
{
QString slot(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}
} // namespace

void CaricaElencoDatabase(const QString &Modo)
{
    if (Modo != QLatin1String("I"))
        return;
    const QString section = QStringLiteral("Database");
    const QString free = QStringLiteral("*");
    int inUse = 0;
    // One read of the section, not three thousand look-ups of single values.
    QHash<QString, QString> values;
    for (const auto &[name, text] : registry::getAllSettings(section))
        values.insert(name.toUpper(), text);
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i) {
        MainDb::ElencoPathArchivi[i] = values.value(QStringLiteral("DBPATH") + slot(i), free);
        MainDb::ElencoDescrArchivi[i] = values.value(QStringLiteral("DBDESC") + slot(i), free);
        if (MainDb::ElencoPathArchivi[i] != free && MainDb::ElencoDescrArchivi[i] != free)
            ++inUse;
    }
    if (inUse > 0)
        return;
    // No archive registered: the default one, in the default data folder.
    const QString folder = common::defaultDatabaseFolder();
    registry::saveSetting(section, QStringLiteral("DbDesc001"), QStringLiteral("DEFAULT"));
    registry::saveSetting(section, QStringLiteral("DbPath001"), folder);
    registry::saveSetting(section, QStringLiteral("DbKey001"), QStringLiteral("1"));
    MainDb::ElencoPathArchivi[1] = folder;
    MainDb::ElencoDescrArchivi[1] = QStringLiteral("DEFAULT");
}

} // namespace MainApi2
