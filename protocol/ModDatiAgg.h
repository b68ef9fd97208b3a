// ModDatiAgg: the protocol register's settings of the open archive, as the archive opening loads
// them, and its numbering: one counter (Progressivi) per year, series and numbering scope, read
// and raised only by ProssimoProtocollo.
#pragma once

#include "common/Strada.h"

#include <QImage>
#include <QString>

#include <cstdint>

class QTreeWidget;

namespace ModDatiAgg
{

extern std::int16_t AnnoProtocollo;  // the current protocol year of the current archive
extern QString SerieProtocollo;      // the current series letter, one character (a blank: none)
extern bool ProtocolloAttivo;        // the register is on (Setup.AttivaProtocollo = 1)
extern bool ProtocolloAutomatico;    // incoming documents are numbered (Setup.AutoProtocollo = 1)
extern std::int32_t TipoNumerazione; // numbering scope (Setup.Tpa): 0 archive, 1 folder,
                                     // 2 folder and subfolder, 3 register off

// Stores the five variables and Generiche::IndicizzaChiavi for the open archive: the one Setup row
// of MainDb::DbArchivio first (added when the table is empty), then the settings
// Database\AnnoCorrente<nnn> and Database\SerieCorrente<nnn> (nnn the archive's slot, "000" when
// it is not listed). A failure to open or write Setup raises to the caller before the settings
// are written.
void SalvaImpostazioniProtocollo();

// Loads the protocol settings of the archive just opened: year and series from the settings
// (Database\AnnoCorrente<nnn>, Database\SerieCorrente<nnn>, nnn the archive's slot; the current
// year and a blank when missing), and from the one row of Setup of MainDb::DbArchivio the
// register, automatic numbering, the scope and Generiche::IndicizzaChiavi (off when SiKey is 0).
// Without a readable Setup row: register and numbering off, scope 3, keyword option on. Never
// fails.
void CaricaImpostazioniProtocollo();
// From now on, every opening of an archive loads its protocol settings and then tells the
// windows (EventiArchivio::impostazioniProtocolloCaricate). Calling it again changes nothing.
void SeguiArchivio();

// Sets MainDb::IndiceDatabase to the first slot 1..999 of the list of archives whose folder is
// not empty and equals the stored Database\Master exactly (the default data folder when none is
// stored); 0 when none does.
void TrovaIndiceDatabase();

// A protocol as the register's lists show it: the year in four digits, "-", the series (a blank
// for none), "\" and the number in ten digits: 2001-A\0000000042.
QString NumeroProtocolloTesto(int Anno, const QString &Serie, qint64 Numero);

// The roads out of the register to windows and services above it (common/Strada.h), installed by
// the shell: the stored thumbnail of a document (a null image when there is none), and the
// five-way question of batch operations asked with its cancel button disabled (0 yes, 1 yes to
// all, 2 no, 3 no to all). A road not installed raises when it is taken; its caller treats that
// as any failure.
struct Strade {
    Strada<QImage(std::int32_t Codice)> Miniatura{QStringLiteral("ModDatiAgg::Miniatura")};
    Strada<int(const QString &Titolo, const QString &Messaggio)> DomandaSenzaAnnulla{
        QStringLiteral("ModDatiAgg::DomandaSenzaAnnulla")};
};
Strade &strade();

// Empties the protocol register of the open archive: every entry (Protocolli) and every counter
// (Progressivi), in one transaction. The caller holds the archive for this program alone. False,
// with the engine's text in `Errore` and nothing changed, on failure.
bool AzzeraProtocolli(QString &Errore);

// --- Numbering ---

// The counter cursor (table Progressivi, opened deny-write), held open for as long as one of
// these lives: the first opens it, the last closes it, so a batch and the register window share
// one cursor. Raises db::Error when the table cannot be opened (another program holds it).
class ContatoriProtocollo
{
public:
    ContatoriProtocollo();
    ~ContatoriProtocollo();
    ContatoriProtocollo(const ContatoriProtocollo &) = delete;
    ContatoriProtocollo &operator=(const ContatoriProtocollo &) = delete;

private:
    int apertura_ = 0;
};
// Whether the counter cursor is open: a ContatoriProtocollo lives and its archive is still open.
bool ContatoriAperti();

// The next number of a counter, proposed, checked or claimed. The counter is named by the year,
// the series (" " for none) and the document's place (folder kind, folder code, subfolder code
// 0 for none), the place reduced by TipoNumerazione: scope 0 one counter for the archive, 1 per
// folder, 2 per folder and subfolder.
//   NrProtocollo 0, Aggiorna false: propose; the next number comes back, nothing is stored.
//   NrProtocollo 0, Aggiorna true: draw; the next number comes back and becomes the last.
//   NrProtocollo n, Aggiorna true: claim n; above the last it becomes the last; at or below it n
//     is only tested and Aggiorna comes back false.
//   NrProtocollo n, Aggiorna false: test n.
// A number at or below the last is refused (false) when a document of the scope holds it in that
// series and year (with scope 0 any document). False also on any failure, with nothing stored:
// the cursor not open, a database error, a counter that cannot go higher. The counter changes
// inside the caller's transaction, so a rollback gives the number back.
bool ProssimoProtocollo(int Anno, std::int32_t &NrProtocollo, const QString &TipoCartella,
                        const QString &Cartella, std::int32_t SottoCartella, const QString &Serie,
                        bool &Aggiorna);

// Opens the register window (FrmDatiAggiuntivi, not modal) on the selected items of a document
// list (each item's key, "D" or "L" and the code, in Qt::UserRole of its first column) for the
// place given (folder kind, folder code, subfolder code 0 for none): the counter cursor is opened
// for the window, and the codes go into a new selection table Temp<n> of the work database
// (n from ModQuery::ContatoreTemp), each once and in ascending order, so that its row order is the
// codes' order. A failure is shown with its text; the window is not opened.
void ApriDatiAggiuntivi(const QTreeWidget *Lista, const QString &TipoCartella,
                        const QString &Cartella, std::int32_t SottoCartella);

} // namespace ModDatiAgg
