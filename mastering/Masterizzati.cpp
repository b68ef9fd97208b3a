// The burnt documents (masterizzato = "M"): deleting them from the archive, or clearing the flag
// so they count as not burnt again. Both close an open mastering phase when they changed
// something.
#include "mastering/Generiche.h"
#include "mastering/Master.h"
#include "mastering/Registro.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/DbFullTextCatalog.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "search/Strade.h"

#include <memory>

namespace
{

QString testo(int numero)
{
    return MainApi::Testo(numero);
}

// Runs the query on the work database and collects the first column of each row, in the order the
// rows come. Failures are left to the caller, whose own handler shows them.
QList<std::int32_t> codici(const QString &sql)
{
    QList<std::int32_t> elenco;
    db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(sql, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext())
        elenco.append(rs.value(0).toInt());
    rs.Close();
    return elenco;
}

// Takes the deleted documents' entries out of the full-text index, once their rows (their
// TfullText rows among them) are gone. An entry left behind, the index being in use elsewhere,
// names no document: it is logged, and the deletion stands.
void togliDalFullText(const QList<std::int32_t> &documenti)
{
    if (MainDb::IndiceFullTextAssente || documenti.isEmpty())
        return;
    velmora::fulltext::MotoreFullText motore;
    motore.Collega(MainDb::CatalogoFullText());
    if (motore.Disponibile() && motore.ApriIndice(MainDb::PathIndiceFullText)) {
        for (const std::int32_t codice : documenti) {
            // Starts from 0 for each document, so one the search does not find cannot inherit the
            // entry number of the document before it and have that removed instead.
            qint32 entry = 0;
            QString percorso, messaggio;
            motore.CercaDocumento(codice, entry, percorso, messaggio);
            if (entry > 0 && !motore.RimuoviDocumento(entry))
                qCWarning(lcMaster) << "the full-text entry of document" << codice
                                    << "stays in the index:" << motore.lastMessage();
        }
        motore.ChiudiIndice();
    } else {
        qCWarning(lcMaster) << "the full-text entries of" << documenti.size()
                            << "deleted documents stay in the index:" << motore.lastMessage();
    }
    motore.Rilascia();
}

} // namespace

namespace Master
{

void EliminaMasterizzati()
{
    if (ui::MsgBox(testo(807) + QStringLiteral("\r\n"), ui::vbQuestion + ui::vbYesNo,
                   ui::ProductName) != ui::vbYes)
        return;
    // Declared outside the try blocks so that every path, the error handler included, can close
    // the progress window before a message box opens.
    std::unique_ptr<Ricerca::Avanzamento> avanzamento;
    std::int32_t eliminati = 0;
    QList<std::int32_t> tolti;
    {
        ui::WaitCursor attesa;
        try {
            avanzamento = Ricerca::strade().ApriAvanzamento(testo(736));
            avanzamento->Valore(0);
        } catch (const std::exception &) {
            // Without the progress window the deletion runs all the same.
        }
        // Events are processed even when there is no progress window, so the program still
        // repaints during a long deletion.
        auto valore = [&](int v) {
            if (avanzamento)
                avanzamento->Valore(v);
            ui::DoEvents();
        };
        try {
            try {
                // SELECT INTO creates its table and fails if one of that name exists, so the drop
                // has to come first.
                MainDb::DbAppoggio.Execute(QStringLiteral("DROP TABLE AppoDelTmp"));
            } catch (const std::exception &) {
                // The table is left only by a run that failed: mostly there is none to drop.
            }
            valore(25);
            // Fixes the set of burnt documents once: the list to delete and the search for linked
            // copies both start from this table.
            MainDb::DbAppoggio.Execute(
                QStringLiteral("SELECT coddocumento AS Coddocumento INTO AppoDelTmp FROM "
                               "Tdocumenti WHERE masterizzato = 'M'"));
            const QList<std::int32_t> masterizzati =
                codici(QStringLiteral("SELECT Coddocumento FROM AppoDelTmp"));
            if (masterizzati.isEmpty()) {
                avanzamento.reset();
                ui::WaitCursor normale(ui::vbDefault);
                ui::MsgBox(testo(420), ui::vbQuestion + ui::vbOKOnly, ui::ProductName);
                return;
            }
            // Linked copies are the cdfiglio side of TLink rows whose cdpadre is a burnt document;
            // they need not be burnt themselves, hence the second question.
            const QList<std::int32_t> copie = codici(QStringLiteral(
                "SELECT cdfiglio FROM TLink WHERE cdpadre IN (SELECT Coddocumento FROM "
                "AppoDelTmp)"));
            if (!copie.isEmpty()) {
                ui::WaitCursor normale(ui::vbDefault);
                // Asked before the transaction opens: any answer but Yes leaves with no document
                // deleted.
                if (ui::MsgBox(testo(1022) + QStringLiteral("\r\n") + testo(560),
                               ui::vbQuestion + ui::vbYesNo, ui::ProductName) != ui::vbYes)
                    return;
            }
            // Every row the single-document delete removes, for the copies too, in one
            // transaction.
            db::Transaction transazione(MainDb::SpazioLavoro);
            int fatto = 0;
            for (const std::int32_t codice : masterizzati) {
                // The second argument is true only when copies were found and the user agreed to
                // lose them; the same value goes with every document.
                MainDb::EliminaRigheDocumento(codice, !copie.isEmpty());
                ++fatto;
                // The first 25 points went to the preparation, and the documents share the other
                // 75 in integer steps: with four documents the bar shows 43, 62, 81 and 100. An
                // empty list has already returned, so the divisor is never 0.
                valore(25 + 75 * fatto / int(masterizzati.size()));
            }
            // Reached only when every document went through; an exception in the loop jumps past
            // it to the handler, which returns before the full-text index is touched.
            transazione.commit();
            // The count shown to the user covers the burnt documents alone, while the list for the
            // full-text index takes their copies as well.
            eliminati = std::int32_t(masterizzati.size());
            tolti = masterizzati + copie;
        } catch (const std::exception &e) {
            avanzamento.reset();
            ui::WaitCursor normale(ui::vbDefault);
            Errori::Mostra(e, QString(), ui::vbOKOnly, ui::ProductName);
            return;
        }
        togliDalFullText(tolti);
        avanzamento.reset();
    }
    ui::MsgBox(testo(1045) + QString::number(eliminati) + QLatin1Char(' ') + testo(1046),
               ui::vbInformation, ui::ProductName);
    try {
        // Has its own handler because the deletion is already committed: a failure here is
        // reported by itself and undoes nothing.
        Generiche::AzzeraLogMaster(QStringLiteral("M"));
    } catch (const std::exception &e) {
        Errori::Mostra(QString::fromStdString(e.what()), Errori::Descrivi(e).numero,
                       ui::vbExclamation, ui::ProductName);
    }
}

void AnnullaFlagMasterizzati()
{
    if (ui::MsgBox(testo(808), ui::vbQuestion + ui::vbYesNo, ui::ProductName) != ui::vbYes)
        return;
    int cambiati = 0;
    try {
        ui::WaitCursor attesa;
        db::Transaction transazione(MainDb::SpazioLavoro);
        // Clears any non-empty flag, whereas the deletion selects only 'M'. Rows already NULL or
        // empty are left out, so the affected count means documents really changed.
        MainDb::DbArchivio.Execute(
            QStringLiteral("UPDATE Tdocumenti SET masterizzato = '' WHERE masterizzato IS NOT "
                           "NULL AND masterizzato <> ''"),
            db::dbFailOnError);
        // Read right after the UPDATE, since the property describes the latest Execute on that
        // database.
        cambiati = MainDb::DbArchivio.RecordsAffected();
        transazione.commit();
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbOKOnly, ui::ProductName);
        return;
    }
    // With no flag to clear, the function ends here and the mastering phase stays as it was.
    if (cambiati == 0) {
        ui::MsgBox(testo(420), ui::vbInformation, ui::ProductName);
        return;
    }
    ui::MsgBox(testo(1045) + QLatin1Char(' ') + QString::number(cambiati) + QLatin1Char(' ') +
                   testo(1046),
               ui::vbInformation, ui::ProductName);
    // The flags are committed by now, so an error while closing the phase is shown without
    // bringing them back.
    try {
        Generiche::AzzeraLogMaster(QStringLiteral("M"));
    } catch (const std::exception &e) {
        Errori::Mostra(QString::fromStdString(e.what()), Errori::Descrivi(e).numero,
                       ui::vbExclamation, ui::ProductName);
    }
}

} // namespace Master
