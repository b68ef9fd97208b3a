// The main window's menus and toolbar follow the window the user works in. The main window
// offers its menus to the child windows through FinestraPrincipale; each child window states its
// own part through StatoMenu, which Generiche::AggiornaMenu calls. A window that states nothing
// gets the plain state: no image menu, no explorer menu.
#pragma once

#include <QString>

class QAction;

namespace ui
{
class FormBase;
}

// What the main window offers the windows inside it.
class FinestraPrincipale
{
public:
    virtual ~FinestraPrincipale() = default;

    // A menu item by name (for a menu that holds items, its entry in the bar or its parent);
    // nullptr when there is none.
    virtual QAction *Menu(const QString &nome) const = 0;
    // Pops the pop-up menu up at the mouse and returns when it has closed (its command has run).
    virtual void PopupMenu(const QString &nome) = 0;
    // Shows or hides the picture toolbar's page buttons and page box.
    virtual void ControlliPagina(bool attivi) = 0;
    // The page box's text.
    virtual QString TestoPagina() const = 0;
    virtual void ImpostaTestoPagina(const QString &testo) = 0;
    // Whether the main window takes input (off while the scanning wizard works).
    virtual void Abilita(bool abilitata) = 0;
    // Shows or hides the image status bar.
    virtual void MostraBarraStato(bool visibile) = 0;

    // Enables, shows or checks a menu item by name; nothing when there is no such item.
    void AbilitaMenu(const QString &nome, bool abilitato) const;
    void MostraMenu(const QString &nome, bool visibile) const;
    void SpuntaMenu(const QString &nome, bool spuntato) const;
};

// The loaded main window, nullptr when there is none.
FinestraPrincipale *finestraPrincipale();

// A window's part in the main window's menus and toolbar, for the modes of AggiornaMenu.
class StatoMenu
{
public:
    virtual ~StatoMenu() = default;
    virtual void ImpostaMenu(FinestraPrincipale &principale, const QString &Modo) = 0;
};

namespace Generiche
{

// Switches the main window's menus and toolbar for a window. Every child window calls it with "A"
// from its activation handler and with "D" from its deactivation or unload handler; the archive
// opening calls it for the main window ("D" before opening, "A" once open); the main window's
// activation sends "V" for an active image window. A window that implements StatoMenu sets its
// own state; any other window hides the image menu and PopUpDue. Nothing happens when the main
// window is not loaded.
void AggiornaMenu(const QString &Modo, ui::FormBase *Finestra);

} // namespace Generiche
