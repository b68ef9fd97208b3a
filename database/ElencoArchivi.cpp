// The list of archives: slots DbPath<nnn> and DbDesc<nnn> of section Database.
#include "database/ElencoArchivi.h"

#include "common/Folders.h"
#include "common/MainDbOpzioni.h"
#include "database/GestioneArchivi.h"
#include "platform/registry/Registry.h"

#include <QHash>

namespace MainApi2
{

namespace
{
const QString kDatabase = QStringLiteral("Database");
const QString kLibero = QStringLiteral("*");
} // namespace

QString Slot(int slot)
{
    // Three digits are a minimum width: 7 gives "007", 42 gives "042".
    return QStringLiteral("%1").arg(slot, 3, 10, QLatin1Char('0'));
}

int SlotLibero()
{
    // Counting starts at 1, so entry 0 of the lists stays unused and 0 can mean "none".
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i)
        if (MainDb::ElencoPathArchivi[i] == kLibero && MainDb::ElencoDescrArchivi[i] == kLibero)
            return i;
    return 0;
}

int SlotDiCartella(const QString &cartella)
{
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i) {
        const QString &path = MainDb::ElencoPathArchivi[i];
        // Free and empty entries are skipped first, because StessaCartella would resolve "*" as a
        // relative path.
        if (path != kLibero && !path.isEmpty() && MainDb::StessaCartella(path, cartella))
            return i;
    }
    return 0;
}

void RegistraSlot(int slot, const QString &cartella, const QString &descrizione,
                  const QString &chiave)
{
    // The slot is not checked here: callers must pass 1 to NumeroSlotArchivi, not the 0 that
    // SlotLibero gives for a full list.
    MainDb::ElencoPathArchivi[slot] = cartella;
    MainDb::ElencoDescrArchivi[slot] = descrizione;
    registry::saveSetting(kDatabase, QStringLiteral("DbDesc") + Slot(slot), descrizione);
    registry::saveSetting(kDatabase, QStringLiteral("DbPath") + Slot(slot), cartella);
    registry::saveSetting(kDatabase, QStringLiteral("DbKey") + Slot(slot), chiave);
}

void LiberaSlot(int slot)
{
    // Must be a copy, not a reference: the entry is overwritten below, before the loop compares
    // the others with it.
    const QString cartella = MainDb::ElencoPathArchivi[slot];
    // The protocol year and series go too, or the next archive registered under this number would
    // inherit them.
    for (const char *nome : {"DbPath", "DbDesc", "DbKey", "AnnoCorrente", "SerieCorrente"})
        registry::deleteSetting(kDatabase, QString::fromLatin1(nome) + Slot(slot));
    MainDb::ElencoPathArchivi[slot] = MainDb::ElencoDescrArchivi[slot] = kLibero;
    // Duplicates are matched by exact text and freed in memory only; their stored settings are not
    // touched.
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i)
        if (MainDb::ElencoPathArchivi[i] == cartella)
            MainDb::ElencoPathArchivi[i] = MainDb::ElencoDescrArchivi[i] = kLibero;
}

void AggiornaIndiceDatabase()
{
    MainDb::IndiceDatabase = 0;
    const QString master =
        registry::getSetting(kDatabase, QStringLiteral("Master"), common::defaultDatabaseFolder());
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i) {
        const QString &path = MainDb::ElencoPathArchivi[i];
        // Compares exact text, unlike SlotDiCartella, so another spelling of the same folder
        // leaves the index at 0. CercaArchivio passes CambiaArchivio the listed path, which
        // matches.
        if (!path.isEmpty() && path == master) {
            MainDb::IndiceDatabase = i;
            return;
        }
    }
}

void CaricaElencoDatabase(const QString &Modo)
{
    if (Modo != QLatin1String("I"))
        return;
    const QString &section = kDatabase;
    const QString &free = kLibero;
    int inUse = 0;
    // One read of the section, not three thousand look-ups of single values.
    QHash<QString, QString> values;
    // Names are folded to upper case to match the "DBPATH" and "DBDESC" keys below, so a value
    // stored as "DbPath001" is found as "DBPATH001".
    for (const auto &[name, text] : registry::getAllSettings(section))
        values.insert(name.toUpper(), text);
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i) {
        MainDb::ElencoPathArchivi[i] = values.value(QStringLiteral("DBPATH") + Slot(i), free);
        MainDb::ElencoDescrArchivi[i] = values.value(QStringLiteral("DBDESC") + Slot(i), free);
        // A slot with just one of its two values is not counted as in use, yet SlotLibero does not
        // offer it either.
        if (MainDb::ElencoPathArchivi[i] != free && MainDb::ElencoDescrArchivi[i] != free)
            ++inUse;
    }
    if (inUse > 0)
        return;
    // No archive registered: the default one, in the default data folder.
    const QString folder = common::defaultDatabaseFolder();
    // Settings and memory are both written, so the lists are right without a second load. Whatever
    // slot 1 half held is replaced.
    registry::saveSetting(section, QStringLiteral("DbDesc001"), QStringLiteral("DEFAULT"));
    registry::saveSetting(section, QStringLiteral("DbPath001"), folder);
    registry::saveSetting(section, QStringLiteral("DbKey001"), QStringLiteral("1"));
    MainDb::ElencoPathArchivi[1] = folder;
    MainDb::ElencoDescrArchivi[1] = QStringLiteral("DEFAULT");
}

} // namespace MainApi2
