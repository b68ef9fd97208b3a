/*
 * Applies menu changes by item name and lets the given window set the main window's menus, with a
 * default for windows that have no part of their own.
 */
#include "common/Menu.h"

#include "platform/ui/Forms.h"

#include <QAction>

void FinestraPrincipale::AbilitaMenu(const QString &nome, bool abilitato) const
{
    if (QAction *a = Menu(nome))
        a->setEnabled(abilitato);
}

void FinestraPrincipale::MostraMenu(const QString &nome, bool visibile) const
{
    if (QAction *a = Menu(nome))
        a->setVisible(visibile);
}

void FinestraPrincipale::SpuntaMenu(const QString &nome, bool spuntato) const
{
    // Qt ignores this for an action that is not checkable.
    if (QAction *a = Menu(nome))
        a->setChecked(spuntato);
}

FinestraPrincipale *finestraPrincipale()
{
    // Also null when the main form does not implement FinestraPrincipale.
    return dynamic_cast<FinestraPrincipale *>(ui::Forms::mainForm());
}

namespace Generiche
{

void AggiornaMenu(const QString &Modo, ui::FormBase *Finestra)
{
    FinestraPrincipale *principale = finestraPrincipale();
    if (!principale || !Finestra)
        return;
    if (auto *stato = dynamic_cast<StatoMenu *>(Finestra)) {
        stato->ImpostaMenu(*principale, Modo);
        // Returning here keeps the defaults below from overriding what the window has just set.
        return;
    }
    principale->MostraMenu(QStringLiteral("MnuImmagine"), false);
    principale->MostraMenu(QStringLiteral("PopUpDue"), false);
}

} // namespace Generiche
