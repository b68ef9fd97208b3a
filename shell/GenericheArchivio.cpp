#include "shell/GenericheArchivio.h"

#include "database/MainDb.h"
#include "platform/ui/Forms.h"
#include "search/FrmRicDoc.h"

#include <QProgressBar>

namespace Generiche
{

namespace
{

// The splash's progress bar, when the splash is loaded.
void progresso(bool conLogo, int valore)
{
    if (!conLogo)
        return;
    if (ui::FormBase *logo = ui::Forms::find(QStringLiteral("FRMLOGO")))
        if (auto *bar = logo->control<QProgressBar>(QStringLiteral("PG1")))
            bar->setValue(valore);
}

} // namespace

void ApriArchivio(bool ConLogo)
{
    // Loaded once, hidden: it touches no database.
    ui::Forms::instance<FrmRicDoc>();
    progresso(ConLogo, 50);
    if (!MainDb::ApriDatabase())
        return;
    progresso(ConLogo, 60);
    progresso(ConLogo, 70);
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
