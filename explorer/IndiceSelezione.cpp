/*
 * Adds a selection of documents to the full-text index or takes their entries out, through a
 * MotoreFullText attached to the archive's databases. Adding runs in two passes: the first
 * examines every item and collects the codes and paths that can go in, the second opens the index
 * for update and feeds them to the engine one by one. The index opened for the first pass is
 * closed before the update opens. Once the engine is attached, the coded ways out release it, and
 * plain copies made for protected files last until the adding is over.
 */
#include "explorer/IndiceSelezione.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/CartellaPrivata.h"
#include "database/DbFullTextCatalog.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "explorer/Cancellazione.h"
#include "explorer/Trascinamento.h"
#include "platform/crypt/Velmora32.h"
#include "platform/db/Transaction.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace explorer
{

namespace
{

using velmora::fulltext::MotoreFullText;

// A code with no row in Tdocumenti gives an empty string, so the caller's comparison with SCANN
// fails and the document goes on.
QString provenienza(std::int32_t codice)
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT provenienza FROM Tdocumenti WHERE coddocumento = ?"),
        QVariantList{codice}, db::dbOpenSnapshot);
    return rs.EOF_() ? QString() : rs.value(0).toString().trimmed();
}

bool protetto(const QString &file)
{
    // Only an answer of exactly 1 counts; any other value from both tests leaves the file to be
    // read directly.
    return Velmora32::IsZipped(file) == 1 || Velmora32::IsEncoded(file) == 1;
}

// Gives the main window back whatever way the run ends.
struct Finestre {
    // A reference to the caller's function, not a copy, so the ControlloIndicizzazione it comes
    // from must outlive this object.
    const std::function<void(bool)> &abilita;
    bool disabilitate = false;
    void disabilita()
    {
        if (abilita)
            abilita(false);
        disabilitate = true;
    }
    void ripristina()
    {
        if (disabilitate && abilita)
            abilita(true);
        // Clearing the flag makes a second call do nothing, so an explicit ripristina followed by
        // the destructor enables the windows only once.
        disabilitate = false;
    }
    ~Finestre() { ripristina(); }
};

} // namespace

// A refusal or a failure on one document moves on to the next; an exception ends the whole run and
// is shown to the user. With eseguito false nothing was examined.
EsitoIndicizzazione IndicizzaFullText(const QList<VoceSelezione> &voci,
                                      const ControlloIndicizzazione &c)
{
    EsitoIndicizzazione esito;
    MotoreFullText motore;
    motore.AgganciaDatabase(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    if (MainDb::IndiceFullTextAssente || !motore.Disponibile() ||
        !motore.ApriIndice(MainDb::PathIndiceFullText)) {
        motore.Rilascia();
        return esito;
    }
    esito.eseguito = true;
    FileMessaggi log(QStringLiteral("Noindicizzati"));
    esito.fileMessaggi = log.percorso();
    QStringList temporanei;
    // Declared outside the try block, so it is still alive in the handler, which calls ripristina
    // on it.
    Finestre finestre{c.abilitaFinestre};
    // Refusing also deselects the item, whereas the items skipped by a bare continue below stay
    // selected and get no line.
    auto rifiuta = [&](std::int32_t codice, const QString &riga) {
        log.scrivi(riga);
        esito.rifiutati.append(codice);
        if (c.deseleziona)
            c.deseleziona(codice);
    };
    try {
        QList<std::int32_t> codici;
        QStringList percorsi;
        const std::int32_t n = std::int32_t(voci.size());
        motore.ImpostaTotale(n);
        for (std::int32_t i = 0; i < n; ++i) {
            motore.ImpostaPosizione(i + 1);
            const VoceSelezione &v = voci.at(i);
            if (c.esame)
                c.esame(i + 1, v.titolo);
            // However the document is dealt with, the examination ends with it.
            auto esaminato = qScopeGuard([&c, i] {
                if (c.esame)
                    c.esame(i + 1, QString());
            });
            const std::int32_t codice = CodiceDaChiave(v.chiave);
            if (v.chiave.startsWith(QLatin1Char('L'))) {
                rifiuta(codice, v.titolo.trimmed() + MainApi::Testo(941));
                continue;
            }
            QString percorso;
            std::int32_t cod = codice;
            const bool trovato =
                c.localizza ? c.localizza(codice, percorso)
                            : MainApi::AccediDocumento(cod, QStringLiteral("C"), &percorso);
            if (!trovato || percorso.isEmpty())
                continue; // left out, without a line: the access told the user
            if (provenienza(codice) == QLatin1String("SCANN")) {
                rifiuta(codice, v.titolo.trimmed() + QLatin1Char(' ') + MainApi::Testo(811));
                continue;
            }
            // A protected file is read from its plain copy, made for this run.
            if (protetto(percorso)) {
                // The code in the name keeps the copies of different documents apart, and the
                // original suffix is kept: code 57 with a pdf file gives $$$$indice-57.pdf.
                const QString copia = MainDb::CartellaPrivata() + QStringLiteral("/$$$$indice-") +
                                      QString::number(codice) + QLatin1Char('.') +
                                      QFileInfo(percorso).suffix();
                if (!CopiaInChiaro(percorso, copia))
                    continue; // the user cancelled the password, or the copy failed
                temporanei << copia;
                // From here on both the search and the later indexing pass read the plain copy.
                percorso = copia;
            }
            qint32 entry = 0;
            QString messaggio;
            const int stato = motore.CercaDocumento(codice, entry, percorso, messaggio);
            // State 0 lets the document in as it is. State 1 lets it in only if its entry can be
            // removed first, so that it is not added beside the old one. Any other state refuses
            // it.
            bool unisci = stato == 0;
            if (stato == 1)
                unisci = motore.RimuoviDocumento(entry);
            if (!unisci) {
                rifiuta(codice, messaggio.isEmpty() ? MainApi::Testo(814) : messaggio);
                continue;
            }
            codici.append(codice);
            percorsi.append(percorso);
        }
        motore.ChiudiIndice();

        if (motore.ApriAggiornamento(MainDb::PathIndiceFullText, false) == 0) {
            ui::MsgBox(MainApi::Testo(943), ui::vbInformation + ui::vbOKCancel, ui::ProductName);
            motore.ChiudiAggiornamento(0);
            motore.Rilascia();
            for (const QString &t : std::as_const(temporanei))
                QFile::remove(t);
            return esito;
        }
        // The total now counts only the accepted documents: 10 selected with 3 left out run from 1
        // to 7.
        const std::int32_t totale = std::int32_t(codici.size());
        motore.ImpostaTotale(totale);
        finestre.disabilita();
        motore.AvviaAvanzamento(0);
        std::int32_t i = 0;
        for (; i < totale; ++i) {
            if (c.richiestaStop && c.richiestaStop())
                motore.requestStop();
            // Tested before document i is touched, so a stop leaves the documents already added in
            // esito.indicizzati.
            if (motore.Interrotto() == -1) {
                esito.interrotto = true;
                break;
            }
            if (c.avanzamento)
                c.avanzamento(i + 1, totale);
            QString messaggio;
            int stato = 0;
            bool fermo = false;
            motore.ImpostaPosizione(i + 1);
            motore.MostraFile(percorsi.at(i));
            // The result -1 means the document was added; the code travels as text and is what
            // ties the entry to the document.
            if (motore.IndicizzaFile(percorsi.at(i), QString::number(codici.at(i)), messaggio,
                                     stato, fermo) == -1) {
                esito.indicizzati.append(codici.at(i));
                if (c.deseleziona)
                    c.deseleziona(codici.at(i));
            } else {
                // A failure here is logged but the code is not put in rifiutati, and the item
                // stays selected.
                if (!messaggio.isEmpty())
                    log.scrivi(messaggio);
                if (fermo) {
                    esito.interrotto = true;
                    break;
                }
            }
        }
        finestre.ripristina();
        // After a full loop i equals totale, so 29 documents give 30 and pass 1, while 28 give 29
        // and pass 0. After a break i is the index of the document it stopped at.
        motore.ChiudiAggiornamento(i + 1 >= 30 ? 1 : 0);
        motore.Rilascia();
    } catch (...) {
        // Whatever failed, the windows come back (Finestre) and the engine is released.
        motore.Rilascia();
        // Called here because the destructor would run only on return, after the error box has
        // been closed.
        finestre.ripristina();
        for (const QString &t : std::as_const(temporanei))
            QFile::remove(t);
        Errori::Mostra(db::currentErrorInfo().description, db::currentErrorInfo().number,
                       ui::vbInformation, ui::ProductName);
        return esito;
    }
    for (const QString &t : std::as_const(temporanei))
        QFile::remove(t);
    esito.righe = log.righe();
    // The tests run left to right: without lines the question is not asked at all.
    if (esito.righe > 0 &&
        ui::MsgBox(MainApi::Testo(930), ui::vbYesNo + ui::vbQuestion) == ui::vbYes &&
        c.mostraMessaggi && !esito.fileMessaggi.isEmpty())
        c.mostraMessaggi(esito.fileMessaggi);
    return esito;
}

// Items whose entry is not found or cannot be removed are skipped silently: they stay selected and
// are missing from the returned list.
QList<std::int32_t> RimuoviIndiceFullText(const QList<VoceSelezione> &voci,
                                          const std::function<void(std::int32_t)> &deseleziona)
{
    QList<std::int32_t> rimossi;
    MotoreFullText motore;
    motore.AgganciaDatabase(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    if (MainDb::IndiceFullTextAssente || !motore.Disponibile() ||
        !motore.ApriIndice(MainDb::PathIndiceFullText)) {
        motore.Rilascia();
        return rimossi;
    }
    // The mode is set before the searches and reset before the release; under it, state 2 is the
    // one that leads to a removal.
    motore.ImpostaModo(true);
    for (const VoceSelezione &v : voci) {
        const std::int32_t codice = CodiceDaChiave(v.chiave);
        qint32 entry = 0;
        QString nessunPercorso, messaggio;
        if (motore.CercaDocumento(codice, entry, nessunPercorso, messaggio) != 2)
            continue;
        if (!motore.RimuoviDocumento(entry))
            continue;
        rimossi.append(codice);
        if (deseleziona)
            deseleziona(codice);
    }
    // Concludes the removals while the index is still open, so it has to come before ChiudiIndice.
    motore.ConcludiRimozioni();
    motore.ChiudiIndice();
    motore.ImpostaModo(false);
    motore.Rilascia();
    return rimossi;
}

} // namespace explorer
