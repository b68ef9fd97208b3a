/*
 * Moves documents one at a time, each in its own transaction. For each, Sposta reads the row,
 * works out whether the protocol entry can stay, asks the user if not, and only then deletes the
 * entry, rebuilds the keyword links through reindicizza and updates the folder fields. Cancelling
 * or an error ends the loop, but the moves committed before it stand, and spostati lists exactly
 * those.
 */
#include "explorer/Spostamento.h"

#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "protocol/ModDatiAgg.h"

namespace explorer
{

namespace
{

QVariant primo(const QString &sql, const QVariantList &p)
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, p, db::dbOpenSnapshot);
    // No row gives an invalid variant, which callers read as 0 or as an empty text.
    return rs.EOF_() ? QVariant() : rs.value(0);
}

QString nomeCatalogo(const QString &sql, const QVariant &codice)
{
    const QString t = primo(sql, {codice}).toString().trimmed();
    // "DEFAULT" counts as no name, so that it does not become a keyword of the document.
    return t.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0 ? QString() : t;
}

int domandaPredefinita(const QString &testo)
{
    return ui::AskCustom(QStringLiteral("FrmDialogScegli"), ui::ProductName, testo,
                         [&testo] {
                             // Yes becomes 0 and any other button 2, in the numbering of
                             // DomandaCinqueVie.
                             return QVariant(ui::MsgBox(testo, ui::vbYesNoCancel + ui::vbQuestion,
                                                        ui::ProductName) == ui::vbYes
                                                 ? 0
                                                 : 2);
                         })
        .toInt();
}

// The document's keyword links rebuilt for its new folder: title, folder, type, author and file
// name, then its comment's words (the comment rows stay).
bool reindicizza(std::int32_t cod, const QString &cartella, const QString &titolo,
                 const QString &path, const QVariant &tipodoc, const QVariant &autore)
{
    using MainDb::IndicizzaTesto;
    // A false from this or a later call makes Sposta give up the transaction, so links changed up
    // to that point are undone with it.
    if (!IndicizzaTesto(cod, titolo, QStringLiteral("T"), true, false))
        return false;
    QString nome, est, cart, dir, completo;
    Generiche::DividiPercorso(Generiche::NormalizzaPercorso(path), nome, est, cart, dir, completo);
    // A path without a file name adds nothing, instead of an empty pair of quotes.
    const QString file =
        completo.isEmpty() ? QString() : QLatin1Char('"') + completo + QLatin1Char('"');
    const QString tipo = nomeCatalogo(
        QStringLiteral("SELECT shdescrizione FROM Ttipodoc WHERE tipodocumento = ?"), tipodoc);
    const QString aut =
        nomeCatalogo(QStringLiteral("SELECT descrizione FROM TAutori WHERE cdautore = ?"), autore);
    if (!IndicizzaTesto(cod,
                        cartella + QLatin1Char(' ') + tipo + QLatin1Char(' ') + aut +
                            QLatin1Char(' ') + file,
                        QStringLiteral("T"), false, false))
        return false;
    QString commento;
    // A false from LeggiCommento is no failure: the links made so far are kept and the result is
    // true.
    if (MainDb::LeggiCommento(cod, commento) &&
        !IndicizzaTesto(cod, commento, QStringLiteral("T"), false, false))
        return false;
    return true;
}

} // namespace

EsitoSpostamento Sposta(const QList<std::int32_t> &codici, const Destinazione &destinazione,
                        const DomandaCinqueVie &domanda,
                        const std::function<void(std::int32_t, std::int32_t)> &avanzamento)
{
    using namespace MainDb;
    EsitoSpostamento esito;
    // Reset even when nothing gets moved, since it comes before the checks of the list and the
    // target.
    Generiche::CodDocumentoCorrente = 0;
    if (codici.isEmpty())
        return esito;
    if (!destinazione.valida()) {
        ui::MsgBox(MainApi::Testo(1059), ui::vbInformation + ui::vbSystemModal, ui::ProductName);
        return esito;
    }
    const QString tipo = destinazione.TipoCartella;
    const QString cartella = destinazione.CodCartella.trimmed();
    const std::int32_t sotto = destinazione.CodScartella;
    QString nomeCartella = destinazione.Cartella.trimmed();
    // Only the name used for keywords is cleared; the move itself goes by the folder's code and
    // type.
    if (nomeCartella.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0)
        nomeCartella.clear();
    int ricordata = -1; // 1 yes to all, 3 no to all
    const std::int32_t n = std::int32_t(codici.size());
    try {
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t cod = codici.at(k);
            if (avanzamento)
                avanzamento(k + 1, n);
            db::Recordset rs = DbArchivio.OpenRecordset(
                QStringLiteral("SELECT cdprop, tipoprop, sottocartella, titolo, path, "
                               "tipodocumento, cdautore FROM Tdocumenti WHERE coddocumento = ?"),
                QVariantList{cod}, db::dbOpenSnapshot);
            // A code without a row is passed over and does not appear in spostati.
            if (rs.EOF_())
                continue;
            const bool stessaCartella =
                rs.value(0).toString().trimmed() == cartella && rs.value(1).toString() == tipo;
            // The same subfolder code is not enough: folder code and type must match as well.
            const bool stessoPosto = stessaCartella && rs.value(2).toInt() == sotto;
            const QString titolo = rs.value(3).toString();
            const QString path = rs.value(4).toString();
            const QVariant tipodoc = rs.value(5), autore = rs.value(6);
            rs.Close();

            // The entry is kept where its numbering scope still holds it: always under one
            // sequence for the archive (or the register off), within the same folder under a
            // sequence per folder, and at the same place under a sequence per subfolder.
            bool tieni = true;
            // Moving from subfolder 3 to 5 of the same folder keeps the entry when TipoNumerazione
            // is 1, but not when it is 2.
            if (ModDatiAgg::TipoNumerazione == 1)
                tieni = stessaCartella;
            else if (ModDatiAgg::TipoNumerazione == 2)
                tieni = stessoPosto;
            bool eliminaProtocollo = false;
            if (!tieni &&
                primo(QStringLiteral("SELECT COUNT(*) FROM Protocolli WHERE Coddocumento = ?"),
                      {cod})
                        .toInt() > 0) {
                // An answer for all holds until this call ends. If the first numbered document
                // gets 0 and the second 3, the first moves and later ones whose entry would have
                // to go are skipped without a question; documents without an entry still move.
                int risposta = ricordata;
                if (risposta < 0) {
                    const QString testo = titolo.trimmed() + QLatin1Char(' ') + MainApi::Testo(934);
                    risposta = domanda ? domanda(testo) : domandaPredefinita(testo);
                    if (risposta == 1 || risposta == 3)
                        ricordata = risposta;
                }
                // Leaves before a transaction is opened for this document, so there is nothing to
                // undo.
                if (risposta == 4) {
                    esito.annullato = true;
                    break;
                }
                if (risposta == 2 || risposta == 3)
                    continue;
                // Only noted here: the entry is deleted inside the transaction, so that it comes
                // back if the move fails.
                eliminaProtocollo = true;
            }

            // Opened after the question, so it is not held open while the user decides. Leaving
            // the loop body without commit, by continue or by an exception, rolls back the deleted
            // entry and the links together.
            db::Transaction transazione(SpazioLavoro);
            if (eliminaProtocollo)
                DbArchivio.Execute(QStringLiteral("DELETE FROM Protocolli WHERE Coddocumento = ?"),
                                   {cod}, db::dbFailOnError);
            if (Generiche::IndicizzaChiavi &&
                !reindicizza(cod, nomeCartella, titolo, path, tipodoc, autore))
                continue; // rolled back: the document stays where it was
            DbArchivio.Execute(QStringLiteral("UPDATE Tdocumenti SET cdprop = ?, tipoprop = ?, "
                                              "sottocartella = ? WHERE coddocumento = ?"),
                               {cartella, tipo, sotto, cod}, db::dbFailOnError);
            transazione.commit();
            // Added only after the commit, so a document that was rolled back is not reported as
            // moved.
            esito.spostati.append(cod);
        }
    } catch (const std::exception &e) {
        // By now the open transaction has been unwound. The call comes before the message, so it
        // does not wait for the user to close it; the documents already moved are still returned.
        db::DBEngine::Idle(db::dbFreeLocks);
        Errori::Mostra(e, QString(), ui::vbInformation, ui::ProductName);
        return esito;
    }
    db::DBEngine::Idle(db::dbFreeLocks);
    return esito;
}

} // namespace explorer
