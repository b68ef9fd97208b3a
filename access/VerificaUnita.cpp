// The unit survey at each archive opening: the workstation's optical and removable units, this
// computer's name and shares, and the device rows of those shares.
#include "access/MainApi.h"

#include "common/Errori.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "database/Righe.h"
#include "platform/db/Transaction.h"
#include "platform/system/Shares.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace
{

namespace sys = velmora::system;

// Alert.txt in the data root, replaced at each writing, lines ended by CR LF.
void scriviAvviso(const QStringList &righe)
{
    // QFile creates a missing file but not a missing folder, so the data root is made first. A
    // file that still can't be opened drops the notice silently, and the caller's result doesn't
    // change.
    QDir().mkpath(common::dataHome());
    QFile file(common::dataHome() + QStringLiteral("/Alert.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QString &riga : righe)
        file.write(riga.toUtf8() + "\r\n");
    // The last line is the date with the day first: 5 March 2024 is written as 05032024.
    file.write(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")).toUtf8() + "\r\n");
}

// One folder inside the other, by whole components (the root holds every folder).
bool annidate(const QString &a, const QString &b)
{
    // The slash is added before the prefix test so that only whole components match:
    // /dati/foto/2020 lies inside /dati/foto, but /dati/fotografie doesn't. The root needs its own
    // case, because "/" plus a slash would give "//" and match no ordinary path. Equal paths count
    // as nested too.
    auto dentro = [](const QString &interno, const QString &esterno) {
        return interno == esterno || esterno == QLatin1String("/") ||
               interno.startsWith(esterno + QLatin1Char('/'));
    };
    return dentro(a, b) || dentro(b, a);
}

QStringList puntiDiMontaggio(int tipo)
{
    QStringList elenco;
    for (const sys::Volume &v : sys::volumesOfType(tipo))
        elenco << v.mountPoint;
    // Sorted so that the unit lists don't depend on the order in which the volumes are reported.
    std::sort(elenco.begin(), elenco.end());
    return elenco;
}

// A volume label without the share name the unit check adds after ":".
QString soloEtichetta(const QString &etichetta)
{
    // Cuts at the first colon: "DISC1:foto" gives "DISC1", ":foto" gives an empty label, and a
    // label without a colon is only trimmed.
    const int dueP = etichetta.indexOf(QLatin1Char(':'));
    return (dueP >= 0 ? etichetta.left(dueP) : etichetta).trimmed();
}

// The device row of a provenance, unit and label.
std::optional<MainDb::DatiUnita> cercaUnita(const char *provenienza, const QString &unita,
                                            const QString &etichetta)
{
    return MainDb::UnitaRegistrata(QString::fromLatin1(provenienza), unita, etichetta);
}

// The device row takes the share's network name; a failure leaves it as it was.
void aggiornaUnitaDevice(const MainDb::DatiUnita &dispositivo, const QString &nomeUnc)
{
    try {
        // The label comes from the shared EtichettaVolume, so this must run after LeggiInfoUnita
        // for the same share and before it is called for another.
        const QString etichetta = soloEtichetta(MainApi::EtichettaVolume);
        MainDb::ModificheUnita modifiche;
        modifiche.unita = nomeUnc;
        modifiche.label = etichetta.isEmpty() ? QStringLiteral(" ") : etichetta;
        // When no change is reported the function ends without a message, so the box below tells
        // only of an update that took place.
        if (!MainDb::AggiornaUnita(dispositivo.cdunita, modifiche))
            return;
    } catch (const std::exception &) {
        return;
    }
    ui::MsgBox(MainApi::Testo(182) + nomeUnc + QLatin1Char('\n') + MainApi::Testo(730),
               ui::vbOKOnly + ui::vbExclamation, ui::ProductName);
}

// The device row takes the shared folder as its extra root path, unless it has one.
void impostaPercorsoAggiuntivo(const MainDb::DatiUnita &dispositivo, const QString &percorsoLocale)
{
    // A path made only of blanks counts as none. When several shares lead to the same row, the
    // first one stored stays.
    if (!dispositivo.pathagg.trimmed().isEmpty())
        return;
    // The error is shown and stops here, so the survey goes on with the next share.
    try {
        MainDb::ModificheUnita modifiche;
        modifiche.pathagg = percorsoLocale;
        MainDb::AggiornaUnita(dispositivo.cdunita, modifiche);
    } catch (const std::exception &e) {
        Errori::Mostra(e, MainApi::Testo(345), ui::vbOKOnly + ui::vbExclamation, ui::ProductName);
    }
}

bool puntoDiMontaggio(const QString &percorso)
{
    // The comparison is of exact text, which is why a share's trailing slash has to be gone before
    // the path gets here.
    const QList<sys::Volume> volumi = sys::volumes();
    return std::any_of(volumi.begin(), volumi.end(),
                       [&](const sys::Volume &v) { return v.mountPoint == percorso; });
}

} // namespace

namespace MainApi2
{

// Skips a share whose path is itself an optical or removable mount point, so both unit lists must
// be filled beforehand. PercorsoLocale is also an output: the caller's string loses its trailing
// slash.
void AggiungiCondivisione(QString &PercorsoLocale, const QString &NomeCondivisione)
{
    const QString percorso = PercorsoLocale.trimmed();
    for (const QStringList *elenco : {&MainApi::UnitaCdRom, &MainApi::UnitaRimovibili})
        for (const QString &unita : *elenco)
            if (unita.trimmed() == percorso)
                return;
    // The length test keeps the root as "/", while "/srv/dati/" becomes "/srv/dati". Both annidate
    // and puntoDiMontaggio rely on this form.
    if (percorso.size() > 1 && percorso.endsWith(QLatin1Char('/')))
        PercorsoLocale = percorso.left(percorso.size() - 1);
    // The two lists grow together, so one index names the same share in both: computer PC1 sharing
    // /srv/dati as "dati" gives //PC1/dati here and /srv/dati below. Adding to one alone would
    // pair folders with wrong names.
    MainApi::CondivisioniUnc << QStringLiteral("//") + MainApi::NomeComputer.trimmed() +
                                    QLatin1Char('/') + NomeCondivisione.trimmed();
    MainApi::CondivisioniLocali << PercorsoLocale;
}

// False means that two shared folders are nested or equal. A missing computer name or an exception
// ends the survey early but doesn't by itself make the result false.
bool VerificaUnita()
{
    bool risultato = true;
    MainApi::UnitaCdRom.clear();
    MainApi::UnitaRimovibili.clear();
    MainApi::CondivisioniLocali.clear();
    MainApi::CondivisioniUnc.clear();
    try {
        // The order matters: AggiungiCondivisione checks shares against these two lists and builds
        // network names from NomeComputer.
        MainApi::UnitaCdRom = puntiDiMontaggio(sys::DriveCdRom);
        MainApi::UnitaRimovibili = puntiDiMontaggio(sys::DriveRemovable);
        MainApi::NomeComputer = sys::shortComputerName();
        if (MainApi::NomeComputer.trimmed().isEmpty())
            return true;
        for (const sys::Share &condivisione : sys::localShares()) {
            // A copy, since AggiungiCondivisione may shorten the string it is given.
            QString percorso = condivisione.path;
            AggiungiCondivisione(percorso, condivisione.name);
        }

        const QStringList &locali = MainApi::CondivisioniLocali;
        // Checking and updating share one pass, so shares ahead of a conflict are already handled
        // when it is found. With /a, /b and /b/c, the rows for /a are done, then /b meets /b/c and
        // the survey stops.
        for (int i = 0; i < locali.size() && risultato; ++i) {
            for (int j = 0; j < locali.size(); ++j) {
                if (j != i && annidate(locali.at(i), locali.at(j))) {
                    scriviAvviso({locali.at(j), locali.at(i)});
                    risultato = false;
                    break;
                }
            }
            // The break above leaves only the inner loop; without this one the conflicting share
            // would still be examined.
            if (!risultato)
                break;
            // Each shared folder is examined itself; one that is gone is passed over.
            const QString locale = locali.at(i);
            const QString unc = MainApi::CondivisioniUnc.at(i);
            const bool intero = puntoDiMontaggio(locale);
            if (!intero && !QFileInfo(locale).isDir())
                continue;
            // UnitaCorrente and EtichettaVolume are read right after this call, because the next
            // share's call works on the same shared values.
            MainApi::LeggiInfoUnita(locale, false, !intero);
            const QString unita = MainApi::UnitaCorrente.trimmed();
            const QString etichetta = soloEtichetta(MainApi::EtichettaVolume);
            if (intero) {
                // For a whole shared volume, rows of either provenance found under the local unit
                // take the network name.
                for (const char *provenienza : {"A", "T"})
                    if (const auto dispositivo = cercaUnita(provenienza, unita, etichetta))
                        aggiornaUnitaDevice(*dispositivo, unc);
            } else {
                // For a shared folder inside a volume the unit name stays and only the extra path
                // is set. Provenance "A" is looked up by network name, "T" by local unit.
                if (const auto dispositivo = cercaUnita("A", unc, etichetta))
                    impostaPercorsoAggiuntivo(*dispositivo, locale);
                if (const auto dispositivo = cercaUnita("T", unita, etichetta))
                    impostaPercorsoAggiuntivo(*dispositivo, locale);
            }
        }
    } catch (const std::exception &e) {
        // An exception abandons the remaining shares, and its description replaces the earlier
        // content of the notice.
        scriviAvviso(QStringList{db::errorInfo(e).description});
    }
    return risultato;
}

} // namespace MainApi2
