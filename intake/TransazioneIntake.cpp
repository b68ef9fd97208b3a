#include "intake/TransazioneIntake.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/TextWidth.h"
#include "common/Utilita.h"
#include "database/MainDb.h"
#include "imaging/LEAD.h"
#include "intake/Strade.h"
#include "platform/crypt/Velmora32.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "platform/db/Transaction.h"
#include "platform/image/ImageFormats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Interaction.h"
#include "protocol/ModDatiAgg.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <stdexcept>

namespace intake
{

namespace
{

void primaDiDomandare(const StatoIntake &stato)
{
    if (stato.PrimaDiDomandare)
        stato.PrimaDiDomandare();
}

// Whether the file is an image the imaging control reads: its first bytes must name a raster
// format before the page count is asked, so text and office files are never probed.
bool FileImmagine(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray testa = f.read(4096);
    if (image::sniff(testa, file) == image::Container::Unknown)
        return false;
    int pagine = 0;
    return LEAD::NumeroPagine(file, pagine);
}

// The protocol entry: the number claimed from its scope's counter (which it raises when the
// number is above it), then the entry. Raises on any failure, the refusal of the number included.
void scriviProtocollo(const StatoIntake &stato, std::int32_t numero)
{
    // The counters stay open when a batch opened them; otherwise for this document alone.
    ModDatiAgg::ContatoriProtocollo contatori;
    const QString serie =
        ModDatiAgg::SerieProtocollo.isEmpty() ? QStringLiteral(" ") : ModDatiAgg::SerieProtocollo;
    std::int32_t richiesto = numero;
    bool aggiorna = true;
    if (!ModDatiAgg::ProssimoProtocollo(ModDatiAgg::AnnoProtocollo, richiesto, stato.TipoCartella,
                                        stato.CodiceCartella, stato.CodiceSottoCartella, serie,
                                        aggiorna))
        throw std::runtime_error("the protocol number cannot be assigned");
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, "
                       "Serie) VALUES (?, ?, ?, ?)"),
        QVariantList{numero, ModDatiAgg::AnnoProtocollo, stato.CodiceDocumento, serie},
        db::dbFailOnError);
}

} // namespace

EsitoAcquisizione RegistraDocumento(DatiIntake &dati, StatoIntake &stato, std::int32_t NrProtocollo,
                                    QString &provenienza)
{
    using namespace MainDb;
    // The file's own extension and content tell an image (a scan) from any other file.
    provenienza =
        FileImmagine(dati.Percorso.trimmed()) ? QStringLiteral("SCANN") : QStringLiteral("ESTER");

    // The checks asked a new unit's description; without one nothing is registered (asking now
    // would keep the transaction open while the user answers).
    if (stato.UnitaNuova && stato.CodiceUnita == 0 && stato.DescrizioneUnita.trimmed().isEmpty()) {
        WriteMessLog(dati, stato, MainApi::Testo(533));
        return 0;
    }

    int messaggio = 0;
    bool registro = false;
    EsitoAcquisizione esito = 0;
    try {
        db::Transaction transazione(SpazioLavoro);
        const LuogoFile &luogo = stato.Luogo;
        [&] {
            if (stato.UnitaNuova && stato.CodiceUnita == 0) {
                const QString tipo =
                    luogo.tipoUnita.isEmpty() ? QStringLiteral("FI") : luogo.tipoUnita;
                stato.CodiceUnita =
                    NuovoVolume(luogo.unita, luogo.etichetta, stato.DescrizioneUnita, tipo,
                                QStringLiteral("A"), 0);
            }
            if (stato.CodiceUnita == 0) {
                messaggio = 533;
                registro = true;
                return;
            }
            std::int32_t cdpercorso = CodicePercorso(luogo.directory);
            if (cdpercorso == 0) {
                messaggio = 529;
                return;
            }
            if (stato.CartellaNuova &&
                !NuovaCartella(stato.CodiceCartella, stato.TipoCartella, dati.Cartella)) {
                messaggio = 355;
                return;
            }
            if (stato.SottoCartellaNuova) {
                stato.CodiceSottoCartella = NuovaSottoCartella(
                    dati.SottoCartella, stato.TipoCartella, stato.CodiceCartella, false);
                if (stato.CodiceSottoCartella == 0) {
                    messaggio = 357;
                    return;
                }
            }
            if (stato.AutoreNuovo) {
                stato.CodiceAutore = NuovoAutore(dati.Autore);
                if (stato.CodiceAutore == 0) {
                    messaggio = 353;
                    return;
                }
            }
            if (stato.AutoTdocumento) {
                stato.CodiceTipoDocumento = NuovoTipoDocumento(dati.TipoDocumento);
                if (stato.CodiceTipoDocumento == 0) {
                    messaggio = 359;
                    return;
                }
            }
            QString nomeFile = luogo.nomeCompleto;
            stato.CodiceDocumento = InserisciDocumento(
                stato.CodiceCartella, stato.TipoCartella, stato.CodiceSottoCartella,
                luogo.percorsoRelativo, stato.CodiceTipoDocumento, stato.CodiceAutore, dati.Titolo,
                dati.DataDocumento, dati.DataCreazione, stato.CodiceUnita, provenienza, cdpercorso,
                nomeFile);
            if (stato.CodiceDocumento == 0) {
                messaggio = 530;
                return;
            }
            const std::int32_t cod = stato.CodiceDocumento;
            bool ok = IndicizzaTesto(cod, dati.Commento, QStringLiteral("C"), false, false) &&
                      IndicizzaTesto(cod, dati.Titolo, QStringLiteral("T"), false, false);
            if (ok && Generiche::IndicizzaChiavi) {
                ok = IndicizzaTesto(cod, dati.Cartella, QStringLiteral("T"), false, false) &&
                     IndicizzaTesto(cod, dati.Autore, QStringLiteral("T"), false, false) &&
                     IndicizzaTesto(cod, dati.TipoDocumento, QStringLiteral("T"), false, false);
            }
            ok = ok && IndicizzaTesto(
                           cod, QLatin1Char('"') + luogo.nomeCompleto.trimmed() + QLatin1Char('"'),
                           QStringLiteral("T"), false, false);
            if (!ok) {
                messaggio = 531;
                return;
            }
            if (NrProtocollo != 0) {
                try {
                    scriviProtocollo(stato, NrProtocollo);
                } catch (const std::exception &) {
                    esito = -1;
                    return;
                }
            }
            if (provenienza == QLatin1String("SCANN") && Generiche::AutoThumb &&
                Generiche::ThumbnailAttivi)
                strade().SalvaThumbnail(dati.Percorso, cod, dati.Titolo);
            esito = cod;
        }();
        if (esito > 0)
            transazione.commit();
    } catch (const std::exception &e) {
        // Rolled back when the scope ended; then the user is told.
        primaDiDomandare(stato);
        Errori::Mostra(e, QString(), ui::vbOKOnly);
        db::DBEngine::Idle(db::dbFreeLocks);
        return 0;
    }
    if (esito != 0)
        return esito;
    db::DBEngine::Idle(db::dbFreeLocks);
    if (registro) {
        WriteMessLog(dati, stato, MainApi::Testo(messaggio));
    } else if (messaggio != 0) {
        primaDiDomandare(stato);
        const int pulsanti =
            messaggio == 355 || messaggio == 357 ? ui::vbOKOnly + ui::vbQuestion : ui::vbOKOnly;
        ui::MsgBox(MainApi::Testo(messaggio), pulsanti,
                   messaggio == 531 ? QString() : ui::ProductName);
    }
    return 0;
}

void ProteggiDopoArchiviazione(const DatiIntake &dati, const StatoIntake &stato,
                               const QString &provenienza, ProtezioneAmmessa ammessa)
{
    const bool cd = stato.Luogo.tipoUnita == QLatin1String("CD");
    const bool immagine = provenienza == QLatin1String("SCANN");
    // The library tells what the file already has: a compressed file gets nothing more (what it
    // holds inside cannot be seen), an encrypted one no second encryption. The file is read only
    // when the settings could protect it: a batch with protection off reads nothing more.
    const QString file = dati.Percorso.trimmed();
    if (cd || immagine) {
        ammessa.compressione = ammessa.crittografia = false;
    } else {
        if (MainDb::ModoCompressione == QLatin1String("1"))
            ammessa.compressione = false;
        if (MainDb::ModoCrittografia == QLatin1String("1"))
            ammessa.crittografia = false;
    }
    if ((ammessa.compressione || ammessa.crittografia) && Velmora32::IsZipped(file) == 1)
        ammessa.compressione = ammessa.crittografia = false;
    if (ammessa.crittografia && Velmora32::IsEncoded(file) == 1)
        ammessa.crittografia = false;
    bool comprimi = false;
    if (MainDb::ModoCompressione != QLatin1String("1") && !cd && !immagine &&
        ammessa.compressione) {
        if (MainDb::ModoCompressione == QLatin1String("3"))
            comprimi = true;
        else if (MainDb::ModoCompressione == QLatin1String("2"))
            comprimi = ui::MsgBox(MainApi::Testo(558), ui::vbYesNo + ui::vbQuestion,
                                  ui::ProductName) == ui::vbYes;
    }
    bool cripta = true;
    if (MainDb::ModoCrittografia == QLatin1String("1") || cd || immagine || !ammessa.crittografia)
        cripta = false;
    else if (MainDb::ModoCrittografia == QLatin1String("2"))
        cripta = ui::MsgBox(MainApi::Testo(559), ui::vbYesNo + ui::vbInformation,
                            ui::ProductName) == ui::vbYes;
    QString password;
    if (cripta) {
        if (Generiche::ChiediPassword(password)) {
            password = common::leftChars(password, 15).leftJustified(15, QLatin1Char(' '));
        } else {
            ui::MsgBox(MainApi::Testo(334), ui::vbOKOnly, ui::ProductName);
            cripta = false;
        }
    }
    if (cripta || comprimi) {
        QString percorso = dati.Percorso.trimmed();
        MainApi::ProteggiDocumento(percorso, password, cripta, comprimi);
    }
}

EsitoAcquisizione Acquisisci(DatiIntake &dati, StatoIntake &stato, std::int32_t NrProtocollo,
                             ProtezioneAmmessa ammessa)
{
    QString provenienza;
    EsitoAcquisizione esito = 0;
    try {
        db::Transaction transazione(MainDb::SpazioLavoro);
        esito = RegistraDocumento(dati, stato, NrProtocollo, provenienza);
        if (esito <= 0)
            return esito;
        transazione.commit();
    } catch (const std::exception &e) {
        // A commit whose outcome the server could not tell: the document is named, so the user
        // looks for it before archiving it again (archiving it again finds it archived).
        const db::ErrorInfo errore = db::errorInfo(e);
        Errori::Mostra(
            errore.number == db::err::CommitUnknown
                ? MainApi::Testo(734).arg(QDir::toNativeSeparators(dati.Percorso.trimmed()))
                : errore.description,
            errore.number, ui::vbOKOnly);
        db::DBEngine::Idle(db::dbFreeLocks);
        return 0;
    }
    db::DBEngine::Idle(db::dbFreeLocks);
    try {
        ProteggiDopoArchiviazione(dati, stato, provenienza, ammessa);
    } catch (const std::exception &e) {
        // The document stays archived; its file was left as it was.
        Errori::Mostra(e, QString(), ui::vbOKOnly);
    }
    return esito;
}

} // namespace intake
