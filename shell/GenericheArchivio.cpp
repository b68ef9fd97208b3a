#include "shell/GenericheArchivio.h"

#include "access/MainApi.h"
#include "common/Menu.h"
#include "database/MainDb.h"
#include "imaging/LEAD.h"
#include "platform/ui/Forms.h"
#include "search/FrmRicDoc.h"
#include "shell/FrmLogo.h"

namespace Generiche
{

namespace
{

void progresso(bool conLogo, int valore)
{
    if (conLogo)
        FrmLogo::Avanzamento(valore);
}

} // namespace

void ApriArchivio(bool ConLogo)
{
    // Loaded once, hidden: it touches no database.
    ui::Forms::instance<FrmRicDoc>();
    progresso(ConLogo, 50);
    ui::MdiForm *main = ui::Forms::mainForm();
    // The archive menus stay off until the archive is open.
    AggiornaMenu(QStringLiteral("D"), main);
    if (!MainDb::ApriDatabase())
        return;
    progresso(ConLogo, 60);
    LEAD::InizializzaLead();
    progresso(ConLogo, 70);
    AggiornaMenu(QStringLiteral("A"), main);
    // The workstation's units and shares against the device table; the opening goes on whatever
    // it found.
    MainApi2::VerificaUnita();
    progresso(ConLogo, 80);
    db::DBEngine::Idle(db::dbFreeLocks);
}

} // namespace Generiche
