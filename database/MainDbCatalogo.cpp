// Catalogue records: new folders, document types, authors, storage units, subfolders and folder
// paths, each with a code from its counter in a transaction of its own; subfolder rename and
// delete; small lookups.
#include "database/MainDb.h"
#include "database/RecordsetCondivisi.h"

#include "common/MainApi.h"
#include "common/TextWidth.h"
#include "database/EventiArchivio.h"
#include "database/MainDbInterno.h"
#include "database/Riprova.h"
#include "database/Strade.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

namespace MainDb
{

using namespace detail;

namespace
{

const QString kPrimaryKey = QStringLiteral("PrimaryKey");

// The trees of the catalogue (the explorer's) show a new or renamed subfolder at once.
void aggiornaExplorer(bool noRefresh)
{
    if (!noRefresh)
        Q_EMIT EventiArchivio::istanza().catalogoCambiato();
}

// The creating services' pattern: a unit of work of their own (a savepoint of the caller's), a
// code of `lettera`, the row written by `scrivi`, commit. A lock conflict rolls back and asks
// once (or goes on to the caller's unit); on any other failure `errore` tells the user; the
// result is 0 then (also when no code could be taken: the counter has spoken).
template <typename Scrivi, typename Errore>
std::int32_t creaConCodice(const QString &lettera, db::Recordset *rs, Scrivi scrivi, Errore errore)
{
    std::int32_t codice = 0;
    db::ErrorInfo info;
    // The lambda may run more than once: after a lock conflict the whole attempt is rolled back
    // and repeated, so whatever it does must be repeatable. `codice` is therefore taken afresh
    // inside it each time.
    const Generiche::EsitoUnita esito = Generiche::RiprovaSeBloccato(
        [&] {
            try {
                codice = ProssimoProgressivo(lettera);
                // Returning false makes the unit end as refused, not as an error, so `errore`
                // below is not called and the user gets no second message.
                if (codice == 0)
                    return false;
                scrivi(codice);
                return true;
            } catch (...) {
                // `rs` is null when `scrivi` writes with an SQL statement and there is no pending
                // row to cancel.
                if (rs)
                    annullaModifica(*rs); // the pending row goes with the rollback
                // RiprovaSeBloccato has to see the exception itself to tell a lock conflict, which
                // may be retried, from any other failure.
                throw;
            }
        },
        &info);
    // `codice` counts only once the unit is done. After a rollback the variable can still hold the
    // number that was tried, hence the explicit 0 at the end.
    if (esito == Generiche::EsitoUnita::Fatto)
        return codice;
    // The number and description are packed into an exception again, so that the handlers can read
    // them through db::errorInfo as in an ordinary catch.
    if (esito == Generiche::EsitoUnita::Errore)
        errore(db::Error(info.number, info.description));
    return 0;
}

void mostraErrore(const std::exception &e)
{
    Generiche::Avvisa(db::errorInfo(e).description, ui::vbExclamation, ui::ProductName,
                      db::errorInfo(e).number);
}

} // namespace

// `tipo` is set to "F" whatever the outcome, while `cdprop` changes only on success, so on false
// the caller still has its old code.
bool NuovaCartella(QString &cdprop, QString &tipo, const QString &descrizione)
{
    tipo = QStringLiteral("F");
    QString codice;
    const std::int32_t esito = creaConCodice(
        QStringLiteral("C"), &RsNomi,
        [&](std::int32_t c) {
            // The code is kept as text because that is what the `cdprop` field and the caller
            // receive. A retry overwrites it, so it matches the row that was finally saved.
            codice = QString::number(c);
            RsNomi.AddNew();
            RsNomi(QStringLiteral("cdprop")) = codice;
            RsNomi(QStringLiteral("tipo")) = QStringLiteral("F");
            RsNomi(QStringLiteral("descrizione")) = descrizione;
            RsNomi.Update();
        },
        [](const std::exception &e) {
            // A duplicate key gets a message of its own, since here it is a user's mistake rather
            // than a database fault. Other errors show the engine's description.
            if (db::errorInfo(e).number == db::err::DuplicateKey)
                Generiche::Avvisa(MainApi::Testo(201), ui::vbExclamation, ui::ProductName);
            else
                mostraErrore(e);
        });
    if (esito == 0)
        return false;
    cdprop = codice;
    return true;
}

std::int32_t NuovoTipoDocumento(const QString &descrizione)
{
    return creaConCodice(
        QStringLiteral("T"), &RsTipiDocumento,
        [&](std::int32_t c) {
            // The recordset is shared and is left on PrimaryKey afterwards; code that seeks by
            // another index has to select it first.
            RsTipiDocumento.setIndex(kPrimaryKey);
            RsTipiDocumento.AddNew();
            RsTipiDocumento(QStringLiteral("tipodocumento")) = c;
            RsTipiDocumento(QStringLiteral("shdescrizione")) = descrizione;
            RsTipiDocumento(QStringLiteral("descrizione")) = descrizione;
            RsTipiDocumento(QStringLiteral("applicazione")) = QString(15, QLatin1Char(' '));
            RsTipiDocumento.Update();
        },
        mostraErrore);
}

std::int32_t NuovoAutore(const QString &descrizione)
{
    return creaConCodice(
        QStringLiteral("A"), &RsAutori,
        [&](std::int32_t c) {
            RsAutori.AddNew();
            RsAutori(QStringLiteral("cdautore")) = c;
            RsAutori(QStringLiteral("descrizione")) = descrizione;
            RsAutori.Update();
        },
        mostraErrore);
}

// Repeats the question until the answer is usable or the user cancels. `descrizione` is written
// only on acceptance, so a cancel leaves it as it was. The answer is handed back as typed, with
// its outer blanks.
bool ChiediDescrizioneVolume(int modo, QString &descrizione)
{
    const QString domanda = MainApi::Testo(modo != 0 ? 777 : 683) + QLatin1Char('\n') +
                            MainApi::Testo(700) + QLatin1Char('\n') + MainApi::Testo(701) +
                            QLatin1Char('\n');
    // Starts empty; after an answer that is too long it holds that text, so the user can shorten
    // it instead of typing it again.
    QString proposta;
    for (;;) {
        const std::optional<QString> risposta =
            ChiediTestoAnnullabile(domanda, ui::ProductName, proposta);
        if (!risposta)
            return false;
        if (risposta->trimmed().isEmpty()) {
            Chiedi(MainApi::Testo(615), ui::vbExclamation, ui::ProductName);
            continue;
        }
        // The limit is on the trimmed text: 255 letters followed by 3 blanks pass, and
        // NuovoVolume's cut to 255 then drops just the blanks.
        if (common::charCount(risposta->trimmed()) > 255) {
            Chiedi(MainApi::Testo(176), ui::vbOKOnly, ui::ProductName);
            proposta = *risposta;
            continue;
        }
        descrizione = *risposta;
        return true;
    }
}

// `descrizione` works both ways: if blank on entry, it receives the user's answer, and it keeps
// that answer even when the row cannot be saved. The result is the new unit's code, or 0.
std::int32_t NuovoVolume(const QString &unita, const QString &label, QString &descrizione,
                         const QString &tipo, const QString &provenienza, int modo)
{
    // The description is asked before the transaction and the counter, so no lock is held while
    // the user answers; Cancel gives up.
    if (descrizione.trimmed().isEmpty() && !ChiediDescrizioneVolume(modo, descrizione))
        return 0;
    return creaConCodice(
        QStringLiteral("V"), &RsDevice,
        [&](std::int32_t c) {
            RsDevice.AddNew();
            RsDevice(QStringLiteral("unita")) = unita;
            RsDevice(QStringLiteral("cdunita")) = c;
            RsDevice(QStringLiteral("label")) = label;
            // A description supplied by the caller skips the length check of the question, so it
            // is cut here to the 255 characters allowed.
            RsDevice(QStringLiteral("descrizione")) = common::leftChars(descrizione, 255);
            RsDevice(QStringLiteral("tipo")) = tipo;
            RsDevice(QStringLiteral("provenienza")) = provenienza;
            RsDevice(QStringLiteral("pathagg")) = QStringLiteral(" ");
            RsDevice.Update();
        },
        mostraErrore);
}

std::int32_t NuovaSottoCartella(const QString &descrizione, const QString &tipo,
                                const QString &cartella, bool noRefresh)
{
    // No recordset is passed because the row goes in by an INSERT, which leaves no pending edit to
    // cancel.
    const std::int32_t codice = creaConCodice(
        QStringLiteral("S"), nullptr,
        [&](std::int32_t c) {
            DbArchivio.Execute(
                QStringLiteral("INSERT INTO TSottoCartella (tipo, cartella, descrizione, "
                               "scartella) VALUES (?, ?, ?, ?)"),
                QVariantList{tipo, cartella.trimmed(), descrizione.trimmed(), c},
                db::dbFailOnError);
        },
        [](const std::exception &e) {
            Generiche::Avvisa(db::errorInfo(e).number == db::err::DuplicateKey
                                  ? MainApi::Testo(213)
                                  : db::errorInfo(e).description,
                              ui::vbInformation, ui::ProductName, db::errorInfo(e).number);
        });
    // The signal is sent after the unit has ended, not inside the lambda, so a failed or repeated
    // attempt does not make the trees reload.
    if (codice != 0)
        aggiornaExplorer(noRefresh);
    return codice;
}

// Returns the code of a path, adding the path when it is new. The result is 0 when it fails and
// the user has been told, but a lock conflict inside the caller's unit leaves as an exception.
std::int32_t CodicePercorso(const QString &percorso)
{
    const QString path = percorso.trimmed();
    try {
        RsPercorsi.setIndex(QStringLiteral("Index1"));
        RsPercorsi.Seek(QStringLiteral("="), path);
        if (!RsPercorsi.NoMatch())
            return RsPercorsi.value(QStringLiteral("cdpercorso")).toInt();
    } catch (const std::exception &e) {
        // A conflict that belongs to the caller's unit must reach that unit, which rolls back and
        // asks. Showing it here would hide it and leave the unit running.
        if (Generiche::ConflittoDellUnita(e))
            throw;
        mostraErrore(e);
        return 0;
    }
    // Tested after the look-up, so a path already stored is found whatever its length, and before
    // the counter, so a refusal takes no code. 250 characters pass, 251 do not.
    if (common::charCount(path) > 250) {
        Generiche::Avvisa(MainApi::Testo(173), ui::vbInformation, ui::ProductName);
        return 0;
    }
    // On a server archive another program may add the same path after the look-up above and
    // commit before this row is saved (it waits for the counter meanwhile): its row is the path's
    // code, and the code taken here goes back with the rolled back row.
    bool aggiuntoDaAltri = false;
    std::int32_t codice = creaConCodice(
        QStringLiteral("F"), &RsPercorsi,
        [&](std::int32_t c) {
            RsPercorsi.AddNew();
            RsPercorsi(QStringLiteral("cdpercorso")) = c;
            RsPercorsi(QStringLiteral("percorso")) = path;
            RsPercorsi.Update();
        },
        [&](const std::exception &e) {
            // A duplicate is only noted here, without a message, because it is settled below by
            // reading the other program's row.
            if (db::errorInfo(e).number == db::err::DuplicateKey)
                aggiuntoDaAltri = true;
            else
                Generiche::Avvisa(db::errorInfo(e).description, ui::vbOKOnly, QString(),
                                  db::errorInfo(e).number);
        });
    try {
        if (aggiuntoDaAltri) {
            // Relies on Index1 still being current from the first look-up, so PrimaryKey must not
            // be selected before this point. If the code tried here was 41 and the other program
            // saved the path as 40, the result is 40.
            RsPercorsi.Seek(QStringLiteral("="), path);
            // If the path is still not there, the duplicate cannot be explained by another
            // program's row. The error is raised again for the handler below to show, and `codice`
            // stays 0.
            if (RsPercorsi.NoMatch())
                db::raise(db::err::DuplicateKey);
            codice = RsPercorsi.value(QStringLiteral("cdpercorso")).toInt();
        }
        RsPercorsi.setIndex(kPrimaryKey);
    } catch (const std::exception &e) {
        if (Generiche::ConflittoDellUnita(e))
            throw;
        // When the row was added here, its code is valid even if selecting the index failed, so
        // that failure is not shown and the code is still returned.
        if (aggiuntoDaAltri)
            mostraErrore(e);
    }
    return codice;
}

namespace
{

// One statement on a subfolder's row in a transaction of its own: a statement that changes no row
// is "not found" and undoes itself.
bool modificaSottoCartella(const QString &sql, const QVariantList &parametri)
{
    ui::WaitCursor attesa;
    bool trovata = false;
    db::ErrorInfo errore;
    const Generiche::EsitoUnita esito = Generiche::RiprovaSeBloccato(
        [&] {
            DbArchivio.Execute(sql, parametri, db::dbFailOnError);
            // Read straight after the statement, since a further Execute would replace the count.
            // Zero rows makes the lambda return false, and the unit is undone.
            trovata = DbArchivio.RecordsAffected() != 0;
            return trovata;
        },
        &errore);
    if (esito == Generiche::EsitoUnita::Errore) {
        Generiche::Avvisa(errore.description, ui::vbInformation, ui::ProductName, errore.number);
        return false;
    }
    if (!trovata)
        Generiche::Avvisa(MainApi::Testo(503), ui::vbInformation, ui::ProductName);
    return trovata;
}

} // namespace

bool RinominaSottoCartella(std::int32_t scartella, const QString &descrizione, bool noRefresh)
{
    // The values fill the question marks by position, so the description comes first and the code
    // second.
    if (!modificaSottoCartella(
            QStringLiteral("UPDATE TSottoCartella SET descrizione = ? WHERE scartella = ?"),
            QVariantList{descrizione, scartella}))
        return false;
    aggiornaExplorer(noRefresh);
    return true;
}

// Sends no signal to the trees, unlike creation and renaming; the caller has to refresh what it
// shows.
bool EliminaSottoCartella(std::int32_t scartella)
{
    return modificaSottoCartella(QStringLiteral("DELETE FROM TSottoCartella WHERE scartella = ?"),
                                 QVariantList{scartella});
}

namespace
{

// Looks up one row by `indice`, reads one value from it and leaves the recordset on `indicePrec`.
// The field is passed as a function so that it is read only when a row was found.
QVariant leggi(db::Recordset &rs, const QVariant &chiave, const QString &indice,
               const QString &indicePrec, const std::function<QVariant()> &campo)
{
    rs.setIndex(indice);
    // A list is a key with one value for each column of the index; a single value is wrapped into
    // a list of one.
    if (chiave.typeId() == QMetaType::QVariantList)
        rs.Seek(QStringLiteral("="), chiave.toList());
    else
        rs.Seek(QStringLiteral("="), QVariantList{chiave});
    // A missing row gives the number 0, not a null value, so the caller cannot tell it from a
    // stored zero.
    QVariant valore = 0;
    if (!rs.NoMatch())
        valore = campo();
    // The index changes only after the value is read, because `campo` needs the row that Seek made
    // current.
    rs.setIndex(indicePrec);
    return valore;
}

} // namespace

QVariant LeggiCampo(db::Recordset &rs, const QVariant &chiave, const QString &indice,
                    const QString &indicePrec, int campo)
{
    return leggi(rs, chiave, indice, indicePrec, [&] { return rs.value(campo); });
}

QVariant LeggiCampo(db::Recordset &rs, const QVariant &chiave, const QString &indice,
                    const QString &indicePrec, const QString &campo)
{
    return leggi(rs, chiave, indice, indicePrec, [&] { return rs.value(campo); });
}

// An empty `provenienza` is looked up and handed back to the caller; a filled one is judged as it
// is, without touching the table. The look-up moves the shared RsDocumenti, so a caller that was
// on another row must seek again.
bool DocumentoCollegato(std::int32_t coddocumento, QString &provenienza)
{
    if (provenienza.isEmpty()) {
        RsDocumenti.setIndex(kPrimaryKey);
        RsDocumenti.Seek(QStringLiteral("="), coddocumento);
        if (RsDocumenti.NoMatch())
            return false;
        provenienza = RsDocumenti.value(QStringLiteral("provenienza")).toString();
    }
    // The comparison is exact, including case and blanks. An unknown document has already returned
    // false above.
    return provenienza == QLatin1String("LESTE") || provenienza == QLatin1String("LSCAN") ||
           provenienza == QLatin1String("LPRAX");
}

// Uses a recordset of its own, so the position of the shared ones is not disturbed. Being at the
// end right after opening means there are no linked rows.
bool HaFigli(std::int32_t coddocumento)
{
    db::Recordset rs =
        DbAppoggio.OpenRecordset(QStringLiteral("SELECT cdfiglio FROM TLink WHERE cdpadre = ?"),
                                 QVariantList{coddocumento}, db::dbOpenSnapshot);
    const bool figli = !rs.EOF_();
    rs.Close();
    return figli;
}

bool ErroreTabellaInesistente(int numero)
{
    return numero == db::err::NoSuchTable;
}

} // namespace MainDb
