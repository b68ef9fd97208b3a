// cdforge32.exe: the mastering engine the archive starts from its program folder (Motore.h says
// how it is called). It runs in the environment it inherits: the data root, hence passa.log and
// the private temporary folder, and the settings, hence the language.
#include "tools/cdforge/Motore.h"

#include "common/Folders.h"
#include "common/Lingua.h"
#include "common/MainApi.h"
#include "platform/system/Log.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>

#include <cstdio>

namespace
{

// Chooses at call time from MainApi::BaseLingua, so main sets the language before the first use. 0
// picks Italian, every other value English.
QString t(const char *italiano, const char *inglese)
{
    return QString::fromUtf8(MainApi::BaseLingua == 0 ? italiano : inglese);
}

} // namespace

// Exit codes: 2 for a wrong number of arguments, Master::kMotoreAnnullato after a cancel, 1 for a
// volume that could not be written. A failed build still ends with 0.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::log::install(common::dataHome(), QLatin1String(velmora::log::kCdforge));
    common::setLanguage(common::storedLanguage());
    // Comes before any work, so that a request to end arriving midway is recorded and Annullato
    // can report it below.
    cdforge::SeguiFine();
    const QStringList argomenti = QApplication::arguments().mid(1);
    QString errore;
    if (argomenti.value(0) == QLatin1String("--scrivi")) {
        if (argomenti.size() != 4)
            return 2;
        // Any word other than "dischi" selects images; it is not rejected.
        const Master::Uscita uscita = argomenti.at(3) == QLatin1String("dischi")
                                          ? Master::Uscita::Dischi
                                          : Master::Uscita::Immagini;
        const bool ok = cdforge::ScriviVolume(
            argomenti.at(1), argomenti.at(2), uscita, errore, [](const QString &unita) {
                return QMessageBox::question(nullptr, QStringLiteral("Velmora"),
                                             t("Inserire un disco vuoto nell'unità %1.",
                                               "Insert a blank disc into the drive %1.")
                                                 .arg(unita),
                                             QMessageBox::Ok | QMessageBox::Cancel) ==
                       QMessageBox::Ok;
            });
        if (!ok)
            std::fprintf(stderr, "cdforge32: %s\n", qPrintable(errore));
        // Tested before ok, because a cancelled write also returns false and would otherwise end
        // with 1.
        if (cdforge::Annullato())
            return Master::kMotoreAnnullato;
        return ok ? 0 : 1;
    }
    if (argomenti.size() != 2)
        return 2;
    Master::Passa risposte;
    QFile passa(QDir(common::dataHome()).filePath(QLatin1String(Master::kPassaLog)));
    // Without a readable file the answers keep the defaults of Master::Passa.
    if (passa.open(QIODevice::ReadOnly))
        risposte = Master::LeggiPassa(passa.readAll());
    // The null button text leaves the dialog without a Cancel button.
    QProgressDialog avanzamento(t("Preparazione dei volumi...", "Preparing the volumes..."),
                                QString(), 0, 100);
    avanzamento.setWindowTitle(QStringLiteral("Velmora"));
    avanzamento.setMinimumDuration(500);
    const bool ok = cdforge::CostruisciVolumi(
        argomenti.at(0), argomenti.at(1), risposte, errore, [&](int fatti, int totale) {
            // 3 of 8 gives 37; a total of 0 counts as finished, which also avoids dividing by
            // zero.
            avanzamento.setValue(totale > 0 ? fatti * 100 / totale : 100);
        });
    if (!ok)
        std::fprintf(stderr, "cdforge32: %s\n", qPrintable(errore));
    if (cdforge::Annullato())
        return Master::kMotoreAnnullato;
    // The archive reads the outcome from volumes.log.
    return 0;
}
