// The action step: acts on a located file by the action letter and the document's provenance,
// then stamps the date of last reading.
#include "access/Generiche.h"
#include "access/MainApi.h"
#include "access/StatoAccesso.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "database/Riprova.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QFile>

#include <exception>
#include <stdexcept>

namespace
{

// One short update after the action: no edit is held on the row while the action's dialogs are
// open. A lock held by another program rolls it back and asks the retry question.
void timbraLettura(std::int32_t codice)
{
    db::ErrorInfo errore;
    const auto esito = Generiche::RiprovaSeBloccato(
        [&] {
            MainDb::DbArchivio.Execute(
                QStringLiteral("UPDATE Tdocumenti SET dtultlettura = ? WHERE coddocumento = ?"),
                {QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), codice});
            return true;
        },
        &errore);
    if (esito != Generiche::EsitoUnita::Fatto)
        throw db::Error(errore.number, errore.description);
}

void elimina(const QString &percorso)
{
    QFile file(percorso);
    if (!file.remove())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace

namespace Generiche
{

bool EseguiAzione(const QString &Azione, const MainDb::DatiDocumento &Documento,
                  const QString &Percorso, const QString &TipoDrive)
{
    const std::int32_t codice = Documento.coddocumento;
    try {
        const QString provenienza = Documento.provenienza.trimmed();
        const QString titolo = Documento.titolo.trimmed();
        const bool esterno = provenienza == QLatin1String("ESTER");
        QString percorso = Percorso;
        QString tipo = TipoDrive;
        auto apri = [&](const QString &modo) {
            GestisciMru(QStringLiteral("I"), codice);
            MainApi::ApriPerProvenienza(percorso, provenienza, codice, tipo, modo);
        };
        if (Azione == QLatin1String("C")) {
        } else if (Azione == QLatin1String("D")) {
            elimina(percorso);
        } else if (Azione == QLatin1String("A")) {
            Accesso::strade().Anteprima(
                provenienza == QLatin1String("SCANN") ? percorso : QString(), titolo);
        } else if (Azione == QLatin1String("V")) {
            apri(Azione);
        } else if ((Azione == QLatin1String("S") || Azione == QLatin1String("W")) && esterno) {
            apri(Azione);
        } else if (Azione == QLatin1String("S") && provenienza == QLatin1String("PRAXO")) {
            Accesso::strade().StampaFileTesto(percorso, provenienza, tipo);
        } else if (Azione == QLatin1String("S")) {
            ui::MsgBox(MainApi::Testo(465), ui::vbInformation, ui::ProductName);
        } else if (Azione == QLatin1String("W")) {
            MainApi::ApriPerProvenienza(percorso, provenienza, codice, tipo, Azione);
        } else if (esterno) {
            apri(Azione);
        }
        timbraLettura(codice);
        return true;
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbInformation, ui::ProductName);
        return false;
    }
}

} // namespace Generiche
