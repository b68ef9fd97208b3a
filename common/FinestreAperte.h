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

// Registers a newly loaded image window or text viewer (a FinestraNumerata, by the kind it says it
// is) under its new key and sets its `numero`. Other windows are not registered.
void AggiungiFinestra(ui::FormBase *Finestra);
// Forgets the window registered under `Chiave`; an unknown key changes nothing.
void RimuoviFinestra(const QString &Chiave);

// The open archive closing under the windows: every loaded window, hidden ones counted, answers
// for itself (ui::FormBase::archiveClosing), and these go by its answer alone.
//
// True when no loaded window refuses: none of the user's work is in the way. The windows that
// close with the archive go with it (ChiudiFinestreArchivio); the others stay and never count.
bool SoloFinestreBase();
// The loaded windows that refuse, in the order they were loaded.
QList<ui::FormBase *> FinestreAttive();
// Closes the loaded windows that close with the archive, as it is about to be closed under them;
// answers those that stayed open (a handler of theirs refused).
QList<ui::FormBase *> ChiudiFinestreArchivio();
// The refusal while windows are in the way: "Close all windows !" and, on a second line, the
// titles of `finestre` (those of FinestreAttive when not given).
QString AvvisoFinestreAperte();
QString AvvisoFinestreAperte(const QList<ui::FormBase *> &finestre);

} // namespace Generiche
