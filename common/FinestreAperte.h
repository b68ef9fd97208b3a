// Generiche: the registry of open image windows and text viewers, and the tests on the set of
// loaded windows that the archive's services need.
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

namespace ui
{
class FormBase;
}

namespace Generiche
{

// The open image windows ("P<n>") and text viewers ("T<n>"), each under its key while it is
// open. A window that is destroyed without being removed is dropped by itself, so the registry
// never hands out a dangling window.
class RegistroFinestre
{
public:
    void insert(const QString &chiave, ui::FormBase *finestra);
    void remove(const QString &chiave);
    void clear() { finestre_.clear(); }
    // The window under `chiave`, nullptr when there is none (or it is gone).
    ui::FormBase *value(const QString &chiave) const;
    bool contains(const QString &chiave) const { return value(chiave) != nullptr; }
    QStringList keys() const;
    int size() const { return int(keys().size()); }
    bool isEmpty() const { return size() == 0; }

private:
    QMap<QString, QPointer<QWidget>> finestre_;
};
extern RegistroFinestre FinestreAperte;

// The numbers of the last image window and text viewer opened in this run (keys are never
// reused within a run).
extern std::int32_t ContatoreViewer;
extern std::int32_t ContatoreTesti;

// Registers a newly loaded image window ("VIEWER") or text viewer ("FRMBIGFOOT") under its new key
// and sets its `numero` (FinestraNumerata). Other windows are not registered.
void AggiungiFinestra(ui::FormBase *Finestra);
// Forgets the window registered under `Chiave`; an unknown key changes nothing.
void RimuoviFinestra(const QString &Chiave);

// True when every loaded window is one of the base windows (MDIMAIN, FRMBOOKMARK, FRMGRID,
// FRMRICDOC, FRMPRAXO, FRMIMPOSTAZIONI, FRMLDIR, FRMFILTRO, FRMCARTELLE), hidden ones counted.
// The image windows' tool palette (FRMTOOLBAR) holds nothing of its own and never counts.
bool SoloFinestreBase();
// The loaded windows that SoloFinestreBase finds in the way, in the order they were loaded.
QList<ui::FormBase *> FinestreAttive();
// The refusal while such windows are open: "Close all windows !" and, on a second line, their
// titles.
QString AvvisoFinestreAperte();

// True when a window named FRMEXPLORER is loaded.
bool ExplorerAperto();

} // namespace Generiche
