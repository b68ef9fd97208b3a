#include "shell/GenericheArchivio.h"

#include "database/MainDb.h"
#include "platform/ui/Forms.h"
#include "search/FrmRicDoc.h"
#include "shell/FrmLogo.h"
#include "shell/GenericheMenu.h"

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
    progresso(ConLogo, 70);
    AggiornaMenu(QStringLiteral("A"), main);
    progresso(ConLogo, 80);
    db::DBEngine::Idle(db::dbFreeLocks);
}

bool SoloFinestreBase()
{
    static const QStringList base = {
        QStringLiteral("MDIMAIN"),    QStringLiteral("FRMBOOKMARK"),
        QStringLiteral("FRMGRID"),    QStringLiteral("FRMRICDOC"),
        QStringLiteral("FRMPRAXO"),   QStringLiteral("FRMIMPOSTAZIONI"),
        QStringLiteral("FRMLDIR"),    QStringLiteral("FRMFILTRO"),
        QStringLiteral("FRMCARTELLE")};
    const QList<ui::FormBase *> loaded = ui::Forms::loaded();
    for (const ui::FormBase *f : loaded)
        if (!base.contains(f->Name().toUpper()))
            return false;
    return true;
}

bool ExplorerAperto()
{
    return ui::Forms::find(QStringLiteral("FRMEXPLORER")) != nullptr;
}

} // namespace Generiche
