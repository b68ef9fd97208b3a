/*
 * Turns the keys carried by a drag into document codes, checks the target of the drop and creates
 * the linked copies there. The codes drive a loop in which one transaction covers the new document
 * row, its keyword entries and its TLink row, so a copy is stored whole or not at all. An author
 * code is settled before the loop because the copies are entered under it. Outcomes gather in one
 * result, which also feeds the closing summary and the question about refused documents.
 */
#include "explorer/Trascinamento.h"

#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/TextWidth.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "printouts/MainApi2.h"

#include <QDate>

#include <cstdint>

namespace explorer
{

namespace
{

// Without a row this gives an invalid QVariant, which the callers turn into 0 or an empty string,
// so a missing author or kind needs no test of its own.
QVariant primo(const QString &sql, const QVariantList &p)
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, p, db::dbOpenSnapshot);
    return rs.EOF_() ? QVariant() : rs.value(0);
}

// The word DEFAULT, in any casing, becomes an empty string, which keeps it out of the keywords
// indexed for a copy.
QString senzaDefault(const QString &t)
{
    const QString s = t.trimmed();
    return s.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0 ? QString() : s;
}

} // namespace

std::int32_t CodiceDaChiave(const QString &chiave)
{
    std::int32_t codice = 0;
    for (int i = 1; i < chiave.size() && chiave.at(i).isDigit(); ++i) {
        // Computed in 64 bits so the range test comes before the narrowing: after 214748364 a
        // further digit 9 gives 2147483649, above INT32_MAX, and the key counts as having no code.
        const std::int64_t c = std::int64_t(codice) * 10 + chiave.at(i).digitValue();
        if (c > INT32_MAX)
            return 0;
        codice = std::int32_t(c);
    }
    return codice;
}

// Keys without a usable code are dropped, "MASTER" for instance, since its second character is no
// digit. Order and duplicates are kept.
QList<std::int32_t> CodiciDaChiavi(const QStringList &chiavi)
{
    QList<std::int32_t> codici;
    for (const QString &k : chiavi)
        if (const std::int32_t c = CodiceDaChiave(k); c > 0)
            codici.append(c);
    return codici;
}

bool DestinazioneDropValida(const Destinazione &destinazione)
{
    if (destinazione.valida())
        return true;
    ui::MsgBox(MainApi::Testo(1059), ui::vbInformation + ui::vbSystemModal, ui::ProductName);
    return false;
}

EsitoCollegamento Collega(const QList<std::int32_t> &codici, const Destinazione &destinazione,
                          const std::function<void(const QString &)> &mostraMessaggi)
{
    using namespace MainDb;
    EsitoCollegamento esito;
    Generiche::CodDocumentoCorrente = 0;
    FileMessaggi log(QStringLiteral("NoCollegati"));
    esito.fileMessaggi = log.percorso();
    // The list is tested first, so an empty drag returns without the message about the target.
    if (codici.isEmpty() || !DestinazioneDropValida(destinazione))
        return esito;
    const QString cartella = destinazione.CodCartella.trimmed();
    const QString tipo = destinazione.TipoCartella;
    const std::int32_t sotto = destinazione.CodScartella;
    const QString nomeCartella = senzaDefault(destinazione.Cartella);

    std::int32_t autore = 0;
    try {
        // The same shortened name serves the search and the creation, so both speak of one author.
        const QString nome = NomeUtente().left(10);
        autore = primo(QStringLiteral("SELECT cdautore FROM TAutori WHERE descrizione = ?"), {nome})
                     .toInt();
        if (autore == 0) {
            // This transaction is separate from those of the copies: a new author stays even when
            // no document gets linked.
            db::Transaction t(SpazioLavoro);
            autore = NuovoAutore(nome);
            if (autore != 0)
                t.commit();
        }
    } catch (const std::exception &) {
        autore = 0;
    }
    if (autore == 0) {
        ui::MsgBox(MainApi::Testo(353), ui::vbInformation, ui::ProductName);
        return esito;
    }

    const QDate oggi = QDate::currentDate();
    try {
        for (const std::int32_t padre : codici) {
            // Each `continue` below leaves the scope without a commit, undoing what was written
            // for this document and leaving the earlier copies in place.
            db::Transaction transazione(SpazioLavoro);
            db::Recordset rs = DbArchivio.OpenRecordset(
                QStringLiteral("SELECT titolo, path, tipodocumento, cdautore, provenienza FROM "
                               "Tdocumenti WHERE coddocumento = ?"),
                QVariantList{padre}, db::dbOpenSnapshot);
            if (rs.EOF_()) {
                ++esito.nonCollegati;
                continue;
            }
            const QString titolo = rs.value(0).toString();
            const QString path = rs.value(1).toString();
            const QVariant tipodoc = rs.value(2), cdautoreP = rs.value(3);
            const QString provP = rs.value(4).toString().trimmed();
            rs.Close();
            QString prov;
            // "ESTER" becomes "LESTE" and "SCANN" becomes "LSCAN". A copy's own origin matches
            // none of the three, so a link to a link is refused.
            if (provP == QLatin1String("SCANN") || provP == QLatin1String("ESTER") ||
                provP == QLatin1String("PRAXO"))
                prov = QLatin1Char('L') + provP.left(4);
            if (prov.isEmpty()) {
                log.scrivi(titolo + QLatin1Char(' ') + MainApi::Testo(932));
                ++esito.rifiutati;
                ++esito.nonCollegati;
                continue;
            }
            const int punto = path.lastIndexOf(QLatin1Char('.'));
            const QString estensione = punto < 0 ? QString() : path.mid(punto + 1);
            // The prefix takes 15 of the 30 characters, leaving 15 for the parent's title.
            const QString titoloCopia =
                common::leftChars(QStringLiteral("Collegamento a ") + titolo, 30);
            std::int32_t cdpercorso = 1; // not used: a linked copy has no path row
            QString nessunFile;
            const std::int32_t copia =
                InserisciDocumento(cartella, tipo, sotto, estensione, tipodoc.toInt(), autore,
                                   titoloCopia, oggi, oggi, -1, prov, cdpercorso, nessunFile);
            if (copia == 0) {
                ++esito.nonCollegati;
                continue;
            }
            bool ok = IndicizzaTesto(copia, titoloCopia, QStringLiteral("T"), true, false);
            if (ok && Generiche::IndicizzaChiavi) {
                const QString tipoNome =
                    senzaDefault(primo(QStringLiteral("SELECT shdescrizione FROM Ttipodoc WHERE "
                                                      "tipodocumento = ?"),
                                       {tipodoc})
                                     .toString());
                // The author indexed here is the parent's, while the copy's row carries the
                // current user's code.
                const QString autoreNome = senzaDefault(
                    primo(QStringLiteral("SELECT descrizione FROM TAutori WHERE cdautore = ?"),
                          {cdautoreP})
                        .toString());
                ok = IndicizzaTesto(copia,
                                    nomeCartella + QLatin1Char(' ') + tipoNome + QLatin1Char(' ') +
                                        autoreNome,
                                    QStringLiteral("T"), false, false);
            }
            if (!ok) {
                ++esito.nonCollegati;
                continue;
            }
            DbArchivio.Execute(
                QStringLiteral("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (?, ?)"),
                {padre, copia}, db::dbFailOnError);
            transazione.commit();
            // Counted after the commit, so a document whose commit throws does not appear among
            // the linked ones.
            ++esito.collegati;
            esito.copie.append(copia);
        }
    } catch (const std::exception &e) {
        // An exception ends the whole batch and skips the summary; copies committed before it
        // remain and are still in the result.
        db::DBEngine::Idle(db::dbFreeLocks);
        Errori::Mostra(e, QString(), ui::vbInformation, ui::ProductName);
        return esito;
    }
    db::DBEngine::Idle(db::dbFreeLocks);
    // Refusals are already part of nonCollegati, so the total does not add them again.
    MainApi2::StatoImportazione(QStringLiteral("S"), esito.collegati, esito.nonCollegati,
                                esito.collegati + esito.nonCollegati);
    if (esito.rifiutati > 0 &&
        ui::MsgBox(MainApi::Testo(933), ui::vbYesNo + ui::vbQuestion) == ui::vbYes &&
        mostraMessaggi && !esito.fileMessaggi.isEmpty())
        mostraMessaggi(esito.fileMessaggi);
    return esito;
}

} // namespace explorer
