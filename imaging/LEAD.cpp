#include "imaging/LEAD.h"

#include "platform/ui/Forms.h"
#include "shell/MainDbOpzioni.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace LEAD
{

bool MostraBarraStato = false;
bool OpzioniApertura = false;

void AggiornaBarraStato()
{
    ui::MdiForm *main = ui::Forms::mainForm();
    if (!main)
        return;
    if (auto *bar = main->widget()->findChild<QWidget *>(QStringLiteral("BarraStato")))
        bar->setVisible(MostraBarraStato);
    QObject *undo = main->widget()->findChild<QObject *>(QStringLiteral("MnuImmagineUndo"));
    if (auto *action = qobject_cast<QAction *>(undo))
        action->setEnabled(MainDb::UndoImmagine);
    else if (auto *menu = qobject_cast<QMenu *>(undo))
        menu->menuAction()->setEnabled(MainDb::UndoImmagine);
}

} // namespace LEAD
