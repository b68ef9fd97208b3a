// Importing a volume: every document of its catalogue added to the archive as a document whose
// file lives on the volume, with the folders, subfolders, authors and types it lacks created by
// name and its words indexed; documents already archived at their place are passed over.
#include "mastering/CatalogoVolume.h"
#include "mastering/Generiche.h"
#include "mastering/Praxo.h"
#include "mastering/Volumi.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QDate>

#include <optional>
#include <stdexcept>

namespace
{

QString testo(int numero)
{
    return MainApi::Testo(numero);
}

const QString kDefault = QStringLiteral("DEFAULT");

// A failure that ends the import with its own message.
struct FineImportazione : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The folder of that name: its key, created when the archive has none; the DEFAULT folder when
// it cannot be created (a line in the error list, `riga` set). The same for the others below.
void trovaCartella(const QString &nome, QString &cdprop, QString &tipo, Master::LogVolume &errori,
                   bool &riga)
{
    const std::optional<MainDb::DatiCartella> trovata = MainDb::CartellaPerNome(nome);
    if (trovata) {
        cdprop = trovata->cdprop;
        tipo = trovata->tipo;
    }
    if (trovata || MainDb::NuovaCartella(cdprop, tipo, nome))
        return;
    errori.Scrivi(testo(355) + QLatin1Char(':') + nome);
    riga = true;
    cdprop = QStringLiteral("0");
    tipo = QStringLiteral("F");
}

std::int32_t sottocartella(const QString &nome, const QString &tipo, const QString &cdprop,
                           Master::LogVolume &errori, bool &riga)
{
    if (nome == kDefault)
        return 0;
    const std::int32_t codice = MainDb::CodiceSottoCartella(nome, tipo, cdprop);
    if (codice != 0)
        return codice;
    const std::int32_t nuova = MainDb::NuovaSottoCartella(nome, tipo, cdprop, false);
    if (nuova == 0) {
        errori.Scrivi(testo(357) + QLatin1Char(':') + nome);
        riga = true;
    }
    return nuova;
}

// An author or a document type by name (field `campo` of its row), created when missing.
std::int32_t perNome(const QString &nome, std::int32_t (*cerca)(const QString &),
                     std::int32_t (*crea)(const QString &), int testoErrore,
                     Master::LogVolume &errori, bool &riga)
{
    if (nome == kDefault)
        return 0;
    const std::int32_t codice = cerca(nome);
    if (codice != 0)
        return codice;
    const std::int32_t nuovo = crea(nome);
    if (nuovo == 0) {
        errori.Scrivi(testo(testoErrore) + QLatin1Char(':') + nome);
        riga = true;
    }
    return nuovo;
}

} // namespace

namespace Praxo
{

bool DocumentoPresente(const QString &Percorso)
{
    if (MainApi::LeggiInfoUnita(Percorso, false).toInt() < 2)
        return false;
    const std::int32_t unita = Master::UnitaRegistrata();
    return unita != 0 &&
           MainDb::EsistePathDocumento(unita, MainApi::DirectoryEsaminata, MainApi::FileEsaminato);
}

bool ImportaVolume(const QString &Cartella)
{
    const QString cartella = Cartella.trimmed();
    std::int32_t importati = 0;
    qsizetype totale = 0;
    bool righe = false; // a line in the error list
    std::optional<Master::LogVolume> errori;
    std::unique_ptr<Ricerca::Avanzamento> avanzamento;
    const QString a = QStringLiteral("\n");

    // The totals count every document of the catalogue: those not reached are passed over.
    auto totali = [&] {
        ui::MsgBox(testo(596) + QLatin1Char(' ') + QString::number(importati) + a + testo(699) +
                       QLatin1Char(' ') + QString::number(totale - importati),
                   ui::vbInformation, ui::ProductName);
    };
    auto domandaErrori = [&] {
        if (ui::MsgBox(testo(719) + a + testo(720), ui::vbExclamation + ui::vbYesNo,
                       ui::ProductName) == ui::vbYes)
            Master::ApriLogVolume(errori->Percorso());
    };
    try {
        std::optional<Master::CatalogoVolume> catalogo(std::in_place, cartella);
        QList<Master::DocumentoImport> documenti;
        {
            ui::WaitCursor attesa;
            documenti = Master::DocumentiImport(catalogo->Database());
        }
        totale = documenti.size();
        // A catalogue without documents has nothing to import.
        if (documenti.isEmpty()) {
            ui::MsgBox(testo(420), ui::vbInformation, ui::ProductName);
            return false;
        }
        errori.emplace(Master::FileDatiVolumi("Error.Txt"));
        avanzamento = Master::AvanzamentoVolume(testo(344));
        ui::DoEvents();
        // Every document not written gets a line saying why. Its refusals and failures bring the
        // question about the list; a document already archived at its place, or one whose words
        // could not be indexed, does not, alone: importing a volume again passes over every
        // document, and the totals say so.
        auto scrivi = [&](const QString &riga, bool domanda = true) {
            errori->Scrivi(riga);
            righe = righe || domanda;
        };

        // The volume's unit, from the first document that lies inside the volume.
        std::int32_t unita = 0;
        for (const Master::DocumentoImport &d : documenti) {
            const QString posto = Master::PosizioneNelVolume(cartella, d.path);
            if (posto.isEmpty())
                continue;
            unita = Master::UnitaVolume(posto);
            if (unita == 0) {
                scrivi(testo(533));
                avanzamento.reset();
                errori->Chiudi();
                catalogo.reset();
                totali();
                domandaErrori();
                return false;
            }
            break;
        }

        int numero = 0;
        for (const Master::DocumentoImport &d : documenti) {
            avanzamento->Valore(int(100 * ++numero / documenti.size()));
            ui::DoEvents();
            const QString posto = Master::PosizioneNelVolume(cartella, d.path);
            if (Generiche::CaratteriDiControllo(d.path)) {
                // A line break in a path would be two lines in every list made of it.
                scrivi(testo(765) + QLatin1Char(' ') + Generiche::PercorsoVisibile(d.path));
                continue;
            }
            if (posto.isEmpty()) {
                // A place outside the volume folder is never archived.
                scrivi(testo(984) + QLatin1Char(' ') + d.path);
                continue;
            }
            if (DocumentoPresente(posto)) {
                scrivi(testo(766) + QLatin1Char(' ') + d.path, false);
                continue;
            }
            const QString relativo = MainApi::PercorsoRelativo;
            const QString file = MainApi::FileEsaminato;
            std::int32_t cdpercorso = MainDb::CodicePercorso(MainApi::DirectoryEsaminata);
            if (cdpercorso == 0) {
                ui::MsgBox(testo(529), ui::vbInformation, ui::ProductName);
                throw FineImportazione("529");
            }
            QString cdprop, tipo;
            bool p = false;
            trovaCartella(d.cartella, cdprop, tipo, *errori, p);
            const std::int32_t scartella = sottocartella(d.sottocartella, tipo, cdprop, *errori, p);
            const std::int32_t autore =
                perNome(d.autore, &MainDb::CodiceAutore, &MainDb::NuovoAutore, 353, *errori, p);
            const std::int32_t tipoDoc = perNome(d.tipo, &MainDb::CodiceTipoDocumento,
                                                 &MainDb::NuovoTipoDocumento, 359, *errori, p);
            righe = righe || p;
            QString commento;
            MainDb::LeggiCommento(d.codice, commento, catalogo->Database());

            const QDate data = QDate::fromString(d.data, QStringLiteral("yyyyMMdd"));
            db::Transaction transazione(MainDb::SpazioLavoro);
            QString nomeFile = file;
            QString motivo;
            const std::int32_t codice = MainDb::InserisciDocumento(
                cdprop, tipo, scartella, relativo, tipoDoc, autore, d.titolo, data, data, unita,
                d.provenienza, cdpercorso, nomeFile, false, &motivo);
            if (codice == 0) {
                transazione.rollback();
                scrivi(testo(767) + QLatin1Char(' ') + d.path + QStringLiteral(" (") +
                       motivo.trimmed() + QLatin1Char(')'));
                continue;
            }
            bool indicizzato =
                MainDb::IndicizzaTesto(codice, commento, QStringLiteral("C"), false, false);
            if (indicizzato && Generiche::IndicizzaChiavi) {
                for (const QString &t : {d.titolo, d.cartella, d.autore, d.tipo})
                    if (indicizzato)
                        indicizzato =
                            MainDb::IndicizzaTesto(codice, t, QStringLiteral("T"), false, false);
            }
            if (indicizzato)
                indicizzato =
                    MainDb::IndicizzaTesto(codice, QLatin1Char('"') + file + QLatin1Char('"'),
                                           QStringLiteral("T"), false, false);
            if (!indicizzato) {
                transazione.rollback();
                db::DBEngine::Idle(db::dbFreeLocks);
                scrivi(testo(531) + QString::number(codice) + QLatin1Char(' ') + d.path, false);
                continue;
            }
            transazione.commit();
            ++importati;
        }
        avanzamento.reset();
        errori->Chiudi();
        catalogo.reset();
        totali();
        if (righe)
            domandaErrori();
        Generiche::AzzeraLogMaster(QStringLiteral("M"));
        return true;
    } catch (const std::exception &e) {
        avanzamento.reset();
        if (errori)
            errori->Chiudi();
        if (!dynamic_cast<const FineImportazione *>(&e))
            Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
        if (totale > 0)
            totali();
        return false;
    }
}

} // namespace Praxo
