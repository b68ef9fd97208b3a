// The working state of one document access, the volume search and the relocation step that read
// and change it, and the roads that lead out of document access into other windows and programs.
#pragma once

#include "common/Strada.h"
#include "database/Righe.h"

#include <QString>
#include <QStringList>

#include <cstdint>

struct StatoAccesso {
    std::int32_t CodDocumento = 0;
    QString Azione;
    std::int32_t CdUnita = 0;
    QString PathDocumento; // inside the unit, without a leading "/"
    QString Titolo;
    QString Unita; // a mount point, "//host/share", or the folder where a volume was found
    QString Etichetta;
    QString ProvenienzaDevice;
    QString TipoDevice; // the unit row's tipo
    QString TipoDrive;  // "CD", "RE", "FI", "NE" or blank
    QString Descrizione;
    int CodiceDrive = 0;
    QString PercorsoCompleto; // Unita and PathDocumento joined by one "/"
    int Esito = 0;            // the last existence test
};

// How the relocation step ends: give up, test the (changed) path again, or a new unit pass.
enum class EsitoRilocalizzazione { Rinuncia, NuovoTest, NuovoPassaggio };

namespace Generiche
{

// Finds the folder that holds a CD ("CD") or removable ("RE") volume now: the one where a volume
// of the type was last found, then every unit of the type; when none holds the file, the user is
// asked (FrmSelUnita). True when `Unita` holds a unit to use.
bool LocalizzaVolume(QString &Unita, const QString &PathDocumento, const QString &TipoDevice,
                     const QString &Titolo, const QString &Descrizione);
// The volume dialog FrmSelUnita, the end of the road Accesso::SelezionaUnita: the units of the
// volume's kind and the network mounts; a local unit comes back as chosen, a network one only when
// it holds the file.
bool SelezionaUnita(QString &Unita, const QString &PathDocumento, const QString &TipoDevice,
                    const QString &Titolo, const QString &Descrizione);
// The relocation step of a file that was not found, the end of the road Accesso::Rilocalizza:
// tells the user why (FrmPercorso), lets the user browse for the file and records its new place
// (FrmCambioDev for a unit that changed).
EsitoRilocalizzazione RilocalizzaDocumento(StatoAccesso &Stato);
// Whether the unit examined last (MainApi::LeggiInfoUnita) differs from the stored one.
bool UnitaCambiata(const QString &Unita, const QString &Etichetta, const QString &Tipo);
// Applies a confirmed unit change: the unit row takes the examined unit, label and type, or, when
// that unit is registered already under another row, every document of the old unit (its
// Tdocumenti and TPathDocumenti rows, in one transaction) moves to that row after text 695. The
// arguments come back as the row's values. False after a message, or when the user said No.
bool AggiornaDevice(QString &Unita, QString &Tipo, QString &Etichetta, const QString &Provenienza,
                    std::int32_t &CdUnita);
// Acts on the located file of document `Documento`, then stamps the row's dtultlettura with one
// short update. False after a failure (its description shown).
bool EseguiAzione(const QString &Azione, const MainDb::DatiDocumento &Documento,
                  const QString &Percorso, const QString &TipoDrive);

} // namespace Generiche

namespace Accesso
{

// The roads out of document access into other subsystems' windows, the desktop and the viewer
// program (common/Strada.h): the shell installs each at start-up, tests set recording ones.
struct Strade {
    // The volume dialog FrmSelUnita: true with `Unita` set when the user chose a unit.
    Strada<bool(QString &Unita, const QString &PathDocumento, const QString &TipoDevice,
                const QString &Titolo, const QString &Descrizione)>
        SelezionaUnita{QStringLiteral("Accesso::SelezionaUnita")};
    // The relocation dialogs FrmPercorso and FrmCambioDev.
    Strada<EsitoRilocalizzazione(StatoAccesso &)> Rilocalizza{
        QStringLiteral("Accesso::Rilocalizza")};
    // The floating preview (an empty path clears it) and its caption.
    Strada<void(const QString &Percorso, const QString &Titolo)> Anteprima{
        QStringLiteral("Accesso::Anteprima")};
    // The image windows: the page count of a file (0 when unknown) and a new window on a page.
    Strada<int(const QString &File)> NumeroPagine{QStringLiteral("Accesso::NumeroPagine")};
    Strada<void(const QString &Titolo, const QString &File, int Pagine, int Pagina)> ApriImmagine{
        QStringLiteral("Accesso::ApriImmagine")};
    // The printouts' text viewer and their printing. A file the viewer cannot read throws.
    Strada<void(const QString &File, const QString &Provenienza, const QString &Tipo)>
        ApriTestoStampa{QStringLiteral("Accesso::ApriTestoStampa")};
    Strada<void(const QString &Percorso, const QString &Provenienza, const QString &TipoDrive)>
        StampaFileTesto{QStringLiteral("Accesso::StampaFileTesto")};
    // The desktop: open ("OPEN") or print ("PRINT") a file, answering 31 when its type has no
    // program for the verb, 2 when the file is missing, more than 32 on success; start a program
    // with its arguments (false when it cannot start).
    Strada<int(const QString &Percorso, const QString &Verbo)> ShellExecute{
        QStringLiteral("Accesso::ShellExecute")};
    Strada<bool(const QString &Programma, const QStringList &Argomenti)> Avvia{
        QStringLiteral("Accesso::Avvia")};
    // The catalogue's author and document-type pickers for the active window (its Ritorno takes
    // the choice), and the search's result window of a document's parent ("O") or linked copies
    // ("L").
    Strada<void(const QString &Testo)> ScegliAutore{QStringLiteral("Accesso::ScegliAutore")};
    Strada<void(const QString &Testo)> ScegliTipoDocumento{
        QStringLiteral("Accesso::ScegliTipoDocumento")};
    Strada<void(std::int32_t CodDocumento, const QString &Lettera)> MostraCollegati{
        QStringLiteral("Accesso::MostraCollegati")};
    // The folder the viewer program Vistoro is started from when no program owns its bus name.
    Strada<QString()> CartellaVisore{QStringLiteral("Accesso::CartellaVisore")};
};

Strade &strade();

// Document access's own ends of the desktop roads, which the shell installs.
namespace Scrivania
{
int ShellExecute(const QString &Percorso, const QString &Verbo);
bool Avvia(const QString &Programma, const QStringList &Argomenti);
} // namespace Scrivania

// The desktop's program for plain text (the stand-in for WordPad), its folder's "kwp/kwp"
// template viewer.
QString ProgrammaTesto();
QString VisoreModelli();

} // namespace Accesso
