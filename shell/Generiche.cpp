// The start-up settings loader: the program-wide options, then what each subsystem keeps.
#include "shell/Generiche.h"

#include "access/Generiche.h"
#include "common/Errori.h"
#include "common/Impostazioni.h"
#include "common/MainApi.h"
#include "database/ElencoArchivi.h"
#include "imaging/LEAD.h"
#include "mastering/Generiche.h"
#include "mastering/MainApiVolumi.h"
#include "platform/registry/Registry.h"
#include "protocol/ModDatiAgg.h"
#include "shell/MdiMain.h"
#include "shell/Registro.h"

#include <QAction>

#include <exception>

namespace Generiche
{

namespace
{

const QString kOpzioni = QStringLiteral("Opzioni");

// A flag stored as "SI"/"NO": only the exact text "NO" is false.
bool flagNotNo(const QString &key, const QString &defaultValue)
{
    // A missing key gives the default, so both flags read here are false until something is
    // stored; any other text, lower-case "no" included, counts as true.
    return registry::getSetting(kOpzioni, key, defaultValue) != QLatin1String("NO");
}

// Runs one step of the loader's guarded part: a failing step is skipped.
template <class F> void guarded(F &&step)
{
    // Each step has its own try, so after a failure the next one still runs. Exceptions not
    // derived from std::exception pass through.
    try {
        step();
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("a step of the start-up loader, skipped"));
    }
}

} // namespace

void CaricaImpostazioni()
{
    // Outside the guard: an exception here leaves the loader before any later step runs.
    CaricaOpzioni();
    guarded([] {
        LEAD::MostraBarraStato = flagNotNo(QStringLiteral("BarraStato"), QStringLiteral("NO"));
    });
    guarded([] {
        LEAD::OpzioniApertura = flagNotNo(QStringLiteral("LoadImage"), QStringLiteral("NO"));
    });
    guarded([] {
        LeggiOpzioniVolumi(MainApi::CompressTarget, MainApi::RemoveOriginal, MainApi::MakeVolumes,
                           MainApi::VolumeSize, MainApi::OverWriteOld, MainApi::OverWritePrompt,
                           MainApi::IgnoreOffLine);
    });
    guarded([] { MainApi2::CaricaElencoDatabase(QStringLiteral("I")); });
    guarded([] { LEAD::AggiornaBarraStato(); });
    // Fills the recent-document slots from the settings; MDIForm_Unload writes them back with "M".
    // The 0 is unused in this mode.
    guarded([] { GestisciMru(QStringLiteral("L"), 0); });
    guarded([] { NascondiMenuProduttore(); });
    guarded([] { MostraLogMaster(QStringLiteral("M")); });
    guarded([] { ModDatiAgg::TrovaIndiceDatabase(); });
}

void NascondiMenuProduttore()
{
    // Hiding the action takes the whole menu out of the bar, and AggiornaMenu later changes just
    // its enabled state.
    if (auto *main = dynamic_cast<MdiMain *>(ui::Forms::mainForm()))
        if (QAction *a = main->Menu(QStringLiteral("MnuMelvaris")))
            a->setVisible(false);
}

} // namespace Generiche
