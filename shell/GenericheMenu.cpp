// Menu switches of the main window that the settings loader needs.
#include "shell/Generiche.h"

#include "platform/ui/Forms.h"

#include <QAction>
#include <QMenu>

namespace Generiche
{

void NascondiMenuProduttore()
{
    ui::MdiForm *main = ui::Forms::mainForm();
    if (!main)
        return;
    QObject *menu = main->widget()->findChild<QObject *>(QStringLiteral("MnuMelvaris"));
    if (auto *action = qobject_cast<QAction *>(menu))
        action->setVisible(false);
    else if (auto *m = qobject_cast<QMenu *>(menu))
        m->menuAction()->setVisible(false);
}

} // namespace Generiche
