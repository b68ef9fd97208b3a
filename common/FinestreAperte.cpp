/*
 * Numbers the image windows and text viewers under keys, and tells which loaded windows stand in
 * the way of closing the archive. AggiungiFinestra makes the key and stores it in both the
 * registry and the window. The archive functions do not use that registry: they ask each window in
 * ui::Forms::loaded() for its archiveClosing() answer. ChiudiFinestreArchivio does not look for
 * refusals itself, so that test has to come before it.
 */
#include "common/FinestreAperte.h"

#include "common/FinestraNumerata.h"
#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "platform/ui/Forms.h"

namespace Generiche
{

RegistroFinestre FinestreAperte;
std::int32_t ContatoreViewer = 0;
std::int32_t ContatoreTesti = 0;

namespace
{
// The constant exists for its initialiser, which registers the reset during static initialisation.
// Registry and counters are reset together: numbering that restarted while old keys remained would
// overwrite their entries.
const bool registrato = StatoModuli::registra([] {
    FinestreAperte.clear();
    ContatoreViewer = 0;
    ContatoreTesti = 0;
});
} // namespace

void RegistroFinestre::insert(const QString &chiave, ui::FormBase *finestra)
{
    if (finestra)
        finestre_.insert(chiave, QPointer<QWidget>(finestra->widget()));
}

void RegistroFinestre::remove(const QString &chiave)
{
    finestre_.remove(chiave);
}

ui::FormBase *RegistroFinestre::value(const QString &chiave) const
{
    // A destroyed window leaves its key in the map with a null QPointer, which is why this and
    // keys() test the pointer instead of the key's presence.
    const QPointer<QWidget> w = finestre_.value(chiave);
    return w ? dynamic_cast<ui::FormBase *>(w.data()) : nullptr;
}

QStringList RegistroFinestre::keys() const
{
    QStringList out;
    for (auto it = finestre_.cbegin(); it != finestre_.cend(); ++it)
        if (it.value())
            out << it.key();
    return out;
}

void AggiungiFinestra(ui::FormBase *Finestra)
{
    if (!Finestra)
        return;
    auto *numerata = dynamic_cast<FinestraNumerata *>(Finestra);
    if (!numerata)
        return;
    // The counter is raised before use, so the first image window after a reset is "P1"; the two
    // kinds count separately.
    const QString chiave = numerata->tipoFinestra == FinestraNumerata::Tipo::Immagine
                               ? QStringLiteral("P") + QString::number(++ContatoreViewer)
                               : QStringLiteral("T") + QString::number(++ContatoreTesti);
    FinestreAperte.insert(chiave, Finestra);
    numerata->numero = chiave;
}

void RimuoviFinestra(const QString &Chiave)
{
    FinestreAperte.remove(Chiave);
}

QList<ui::FormBase *> FinestreAttive()
{
    QList<ui::FormBase *> attive;
    for (ui::FormBase *f : ui::Forms::loaded())
        if (f->archiveClosing() == ui::ArchiveClosing::Refuses)
            attive.append(f);
    return attive;
}

bool SoloFinestreBase()
{
    return FinestreAttive().isEmpty();
}

QList<ui::FormBase *> ChiudiFinestreArchivio()
{
    QList<ui::FormBase *> rimaste;
    QList<ui::FormBase *> daChiudere;
    // The windows are gathered before the first is unloaded, because unloading changes the set of
    // loaded windows that this loop walks.
    for (ui::FormBase *f : ui::Forms::loaded())
        if (f->archiveClosing() == ui::ArchiveClosing::ClosesWith)
            daChiudere.append(f);
    for (ui::FormBase *f : std::as_const(daChiudere))
        // One window's unload may close another (a window closes what it opened): those are gone
        // already.
        if (ui::Forms::isLoaded(f) && !ui::Forms::unload(f))
            rimaste.append(f);
    return rimaste;
}

QString AvvisoFinestreAperte()
{
    return AvvisoFinestreAperte(FinestreAttive());
}

QString AvvisoFinestreAperte(const QList<ui::FormBase *> &finestre)
{
    QStringList titoli;
    for (const ui::FormBase *f : finestre) {
        const QString titolo = f->Caption().trimmed();
        titoli << (titolo.isEmpty() ? f->Name() : titolo);
    }
    return MainApi::Testo(276) + QLatin1Char('\n') + titoli.join(QStringLiteral(", "));
}

} // namespace Generiche
