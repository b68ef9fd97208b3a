/*
 * Fills the default archive folder from templates in the program folder, then enters it in the
 * list of archives, both in the settings and in MainDb's arrays. Paths are brought to one spelling
 * first, because they are compared as plain strings. Registration runs only after all three copies
 * have succeeded, so a failed copy leaves no entry behind.
 */
#include "shell/ArchivioPredefinito.h"

#include "common/Folders.h"
#include "common/MainDbOpzioni.h"
#include "platform/registry/Registry.h"
#include "protocol/ModDatiAgg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell
{

namespace
{

// Gives paths one spelling for comparison: "C:\Dati\" becomes "C:/Dati". Letter case is kept, and
// a lone "/" survives because the loop stops at one character.
QString normale(QString cartella)
{
    cartella = cartella.trimmed();
    cartella.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (cartella.size() > 1 && cartella.endsWith(QLatin1Char('/')))
        cartella.chop(1);
    return cartella;
}

// The file `nome` of `cartella`, whatever the case of its name; empty when there is none.
QString trova(const QString &cartella, const QString &nome)
{
    const QDir dir(cartella);
    for (const QString &e : dir.entryList(QDir::Files))
        if (e.compare(nome, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

// Copies a template through a temporary file, so a failed copy leaves no half file behind.
bool copia(const QString &modello, const QString &cartella, const QString &nome)
{
    // A file already there under any letter case counts as done and is kept, so a partly finished
    // run can be repeated.
    if (!trova(cartella, nome).isEmpty())
        return true;
    const QString sorgente = trova(common::programFolder(), modello);
    if (sorgente.isEmpty())
        return false;
    const QString destinazione = cartella + QLatin1Char('/') + nome;
    const QString temporaneo = destinazione + QStringLiteral(".new");
    QFile::remove(temporaneo);
    if (!QFile::copy(sorgente, temporaneo))
        return false;
    // The copy takes over the template's permissions, so a read-only template would otherwise give
    // a database its owner cannot write.
    QFile::setPermissions(temporaneo,
                          QFile::permissions(temporaneo) | QFile::ReadOwner | QFile::WriteOwner);
    if (!QFile::rename(temporaneo, destinazione)) {
        QFile::remove(temporaneo);
        return false;
    }
    return true;
}

// Expects `cartella` already normalised, since only the listed paths are normalised in the
// comparison.
void registra(const QString &cartella)
{
    const QString sezione = QStringLiteral("Database");
    if (!registry::settingExists(sezione, QStringLiteral("Master")))
        registry::saveSetting(sezione, QStringLiteral("Master"), cartella);
    if (!registry::settingExists(sezione, QStringLiteral("Appo")))
        registry::saveSetting(sezione, QStringLiteral("Appo"), cartella);
    int libero = 0;
    for (int i = 1; i <= MainDb::NumeroSlotArchivi; ++i) {
        const QString &path = MainDb::ElencoPathArchivi[i];
        if (normale(path) == cartella)
            return;
        // Slots count from 1, so 0 means none free yet. The scan goes on past the first free slot
        // because the folder may be listed further down.
        if (libero == 0 && (path.isEmpty() || path == QLatin1String("*")))
            libero = i;
    }
    if (libero == 0)
        return;
    // Slot 7 gives "007", hence the setting DbPath007.
    const QString n = QStringLiteral("%1").arg(libero, 3, 10, QLatin1Char('0'));
    registry::saveSetting(sezione, QStringLiteral("DbPath") + n, cartella);
    registry::saveSetting(sezione, QStringLiteral("DbDesc") + n, QStringLiteral("DEFAULT"));
    registry::saveSetting(sezione, QStringLiteral("DbKey") + n, QStringLiteral("1"));
    MainDb::ElencoPathArchivi[libero] = cartella;
    MainDb::ElencoDescrArchivi[libero] = QStringLiteral("DEFAULT");
    ModDatiAgg::TrovaIndiceDatabase();
}

} // namespace

bool PreparaArchivioPredefinito()
{
    const QString cartella = normale(common::defaultDatabaseFolder());
    if (normale(MainDb::CartellaDati) != cartella)
        return false;
    // An archive already there ends the work here, without registering the folder.
    if (!trova(cartella, QStringLiteral("velmora32.mdb")).isEmpty())
        return true;
    if (!QDir().mkpath(cartella))
        return false;
    // The archive database last: it is what marks the folder as holding an archive.
    const bool fatto =
        copia(QStringLiteral("svuoto.mdb"), cartella, QStringLiteral("Service.mdb")) &&
        copia(QStringLiteral("Thumb32.mdb"), cartella, QStringLiteral("thumb32.mdb")) &&
        copia(QStringLiteral("vuoto32.mdb"), cartella, QStringLiteral("velmora32.mdb"));
    if (fatto)
        registra(cartella);
    return fatto;
}

} // namespace shell
