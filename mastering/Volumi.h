// What the aligning and the import of a volume share: their logs in the data root, opened in the
// desktop's text program, the progress window without its Cancel, and the volume's unit.
#pragma once

#include "search/Strade.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

namespace Master
{

// A log of the data root by its one spelling ("Tolleranza.Log", "Error.Log", "Error.Txt").
QString FileDatiVolumi(const char *nome);

// A log written line by line, each line ended by CR LF; made anew (empty) when opened.
class LogVolume
{
public:
    explicit LogVolume(const QString &percorso);
    void Scrivi(const QString &riga);
    void Chiudi() { file_.close(); }
    QString Percorso() const { return file_.fileName(); }

private:
    QFile file_;
};

// Shows a log in the desktop's program for plain text; nothing waits for it.
void ApriLogVolume(const QString &percorso);

// The progress window with `titolo` as its caption and the bar at 0; its Cancel is disabled.
std::unique_ptr<Ricerca::Avanzamento> AvanzamentoVolume(const QString &titolo);

// The cdunita of the Tdevice row of provenance "A" for the unit and label the last examination
// (MainApi::LeggiInfoUnita) left; 0 when the archive has none.
std::int32_t UnitaRegistrata();

// The storage unit of `posto` (a file on the volume) for the archive: its Tdevice row of
// provenance "A" by the unit and label the examination gives, registered (MainDb::NuovoVolume,
// which asks the new unit's description with the wording for burnt volumes) when missing. 0 when
// the place has no unit or the unit cannot be registered. Call it with no transaction open.
std::int32_t UnitaVolume(const QString &posto);

} // namespace Master
