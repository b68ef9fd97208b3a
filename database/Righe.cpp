// Single rows of the open archive, read and written through the shared table recordsets.
#include "database/Righe.h"

#include "database/MainDb.h"
#include "database/MainDbInterno.h"
#include "database/RecordsetCondivisi.h"

#include <QVariantList>

#include <exception>
#include <utility>

namespace MainDb
{

namespace
{

const QString kPrimaryKey = QStringLiteral("PrimaryKey");

// Seeks `chiavi` with "=" on index `indice` of `rs` and puts the table back on PrimaryKey when it
// goes, also when the seek raised. True when a row matched; the caller reads it meanwhile.
class Ricerca
{
public:
    // Works on the shared recordset itself through a reference, so the row found is that table's
    // current row. Another seek or move on the same recordset while this object lives would change
    // what testo() and numero() read.
    Ricerca(db::Recordset &rs, const QString &indice, const QVariantList &chiavi) : rs_(rs)
    {
        // The index comes first because Seek compares the keys with the current index's columns.
        rs_.setIndex(indice);
        rs_.Seek(QStringLiteral("="), chiavi);
    }
    // Runs when the caller's scope ends, after its return value has been built, so a row is read
    // before the index changes. The catch is needed because an exception leaving a destructor ends
    // the program.
    ~Ricerca()
    {
        try {
            rs_.setIndex(kPrimaryKey);
        } catch (const std::exception &) {
            // The table closed meanwhile (with its archive): it opens on PrimaryKey again.
        }
    }
    // A copy would have a destructor of its own and switch the index while the first object is
    // still being read.
    Ricerca(const Ricerca &) = delete;
    Ricerca &operator=(const Ricerca &) = delete;

    // Asks the recordset at each call and keeps no result, so it answers for the latest seek on
    // that table.
    bool trovata() const { return !rs_.NoMatch(); }
    QString testo(const char *campo) const { return rs_.value(QLatin1String(campo)).toString(); }
    std::int32_t numero(const char *campo) const { return rs_.value(QLatin1String(campo)).toInt(); }

private:
    db::Recordset &rs_;
};

// The caller checks trovata() first: nothing here does. The values are copied out, so they outlive
// the search and later moves of the cursor.
DatiDocumento leggiDocumento(const Ricerca &r)
{
    DatiDocumento d;
    d.coddocumento = r.numero("coddocumento");
    d.cdprop = r.testo("cdprop");
    d.tipoprop = r.testo("tipoprop");
    d.sottocartella = r.numero("sottocartella");
    d.path = r.testo("path");
    d.cdunita = r.numero("cdunita");
    d.cdautore = r.numero("cdautore");
    d.tipodocumento = r.numero("tipodocumento");
    d.titolo = r.testo("titolo");
    d.dtdocumento = r.testo("dtdocumento");
    d.dtcreazione = r.testo("dtcreazione");
    d.dtultlettura = r.testo("dtultlettura");
    d.pagina = r.numero("pagina");
    d.provenienza = r.testo("provenienza");
    d.masterizzato = r.testo("masterizzato");
    return d;
}

// ElencoUnita fills the same fields without a Ricerca, so a column added here has to be added
// there too.
DatiUnita leggiUnita(const Ricerca &r)
{
    DatiUnita u;
    u.cdunita = r.numero("cdunita");
    u.unita = r.testo("unita");
    u.label = r.testo("label");
    u.descrizione = r.testo("descrizione");
    u.tipo = r.testo("tipo");
    u.provenienza = r.testo("provenienza");
    u.pathagg = r.testo("pathagg");
    return u;
}

DatiCartella leggiCartella(const Ricerca &r)
{
    // Filled by position, in the order DatiCartella declares its members. All three are texts, so
    // a swapped pair would still compile.
    return {r.testo("cdprop"), r.testo("tipo"), r.testo("descrizione")};
}

// Field `campo` of the row of `codice` (PrimaryKey); nothing when none.
std::optional<QString> testoPerCodice(db::Recordset &rs, std::int32_t codice, const char *campo)
{
    // The optional keeps two cases apart: a missing row gives nullopt, a row whose field is Null
    // or empty gives an empty text.
    const Ricerca r(rs, kPrimaryKey, {codice});
    if (!r.trovata())
        return std::nullopt;
    return r.testo(campo);
}

// Code `campo` of the row named `nome` (Index1); 0 when none.
std::int32_t codicePerNome(db::Recordset &rs, const QString &nome, const char *campo)
{
    // A row whose code is Null also reads as 0, so callers can't tell it from no match.
    const Ricerca r(rs, QStringLiteral("Index1"), {nome});
    return r.trovata() ? r.numero(campo) : 0;
}

// Writes the edit that `scrivi` fills into the current row of `rs`; a failure drops the edit.
template <typename Scrivi> void modifica(db::Recordset &rs, Scrivi scrivi)
{
    // The row must already be current: callers hold a Ricerca on `rs` and have checked trovata().
    // Values assigned by `scrivi` stay pending until Update().
    try {
        rs.Edit();
        scrivi();
        rs.Update();
    } catch (const std::exception &) {
        // The recordset is shared, so a pending edit must not be left for its next user. The bare
        // rethrow keeps the original exception, from which RiprovaSeBloccato takes the error
        // number that tells a lock from other failures.
        detail::annullaModifica(rs);
        throw;
    }
}

} // namespace

std::optional<DatiDocumento> Documento(std::int32_t coddocumento)
{
    const Ricerca r(RsDocumenti, kPrimaryKey, {coddocumento});
    if (!r.trovata())
        return std::nullopt;
    return leggiDocumento(r);
}

bool DocumentiInSottoCartella(std::int32_t scartella)
{
    // The temporary lives to the end of the whole return expression, so the match is read before
    // its destructor changes the index.
    return Ricerca(RsDocumenti, QStringLiteral("Index6"), {scartella}).trovata();
}

bool HaPathDocumento(std::int32_t coddocumento)
{
    return Ricerca(RsPathDocumenti, QStringLiteral("Index1"), {coddocumento}).trovata();
}

bool SpostaDocumento(std::int32_t coddocumento, std::int32_t cdunita, const QString &path,
                     std::int32_t cdpercorso, const QString &nomefile, bool azzeraMasterizzato)
{
    // The searches stand on two different tables, so neither moves the other's cursor. Both
    // objects must live until the writes are done, as the edits below go to the rows they found.
    const Ricerca riga(RsDocumenti, kPrimaryKey, {coddocumento});
    const Ricerca rigaPath(RsPathDocumenti, QStringLiteral("Index1"), {coddocumento});
    // Both rows are checked before the first edit, which is why false means that nothing was
    // written.
    if (!riga.trovata() || !rigaPath.trovata())
        return false;
    // The two updates are separate. If the second one fails, this one has already been written,
    // and it takes the rollback of the caller's transaction to undo it.
    modifica(RsDocumenti, [&] {
        RsDocumenti(QStringLiteral("path")) = path;
        RsDocumenti(QStringLiteral("cdunita")) = cdunita;
        if (azzeraMasterizzato)
            RsDocumenti(QStringLiteral("masterizzato")) = QString();
    });
    modifica(RsPathDocumenti, [&] {
        RsPathDocumenti(QStringLiteral("cdunita")) = cdunita;
        RsPathDocumenti(QStringLiteral("cdpercorso")) = cdpercorso;
        // An empty name means "keep the stored one", so this function can't be used to blank
        // nomefile.
        if (!nomefile.isEmpty())
            RsPathDocumenti(QStringLiteral("nomefile")) = nomefile;
    });
    return true;
}

std::optional<DatiUnita> Unita(std::int32_t cdunita)
{
    const Ricerca r(RsDevice, kPrimaryKey, {cdunita});
    if (!r.trovata())
        return std::nullopt;
    return leggiUnita(r);
}

std::optional<DatiUnita> UnitaRegistrata(const QString &provenienza, const QString &unita,
                                         const QString &label)
{
    // The key values follow the order of the index's columns. All are texts, so a changed order
    // would compile and simply miss the row.
    const Ricerca r(RsDevice, QStringLiteral("Index1"), {provenienza, unita, label});
    if (!r.trovata())
        return std::nullopt;
    return leggiUnita(r);
}

QList<DatiUnita> ElencoUnita()
{
    QList<DatiUnita> elenco;
    // The walk below follows the current index, which gives the order by code. As that index is
    // PrimaryKey already, nothing has to be put back at the end.
    RsDevice.setIndex(kPrimaryKey);
    // MoveFirst raises an error on a table without rows, so an empty table returns its empty list
    // here.
    if (RsDevice.RecordCount() == 0)
        return elenco;
    // Moves the shared cursor and leaves it past the last row; whoever uses RsDevice next has to
    // seek or move first.
    for (RsDevice.MoveFirst(); !RsDevice.EOF_(); RsDevice.MoveNext()) {
        DatiUnita u;
        u.cdunita = RsDevice.value(QStringLiteral("cdunita")).toInt();
        u.unita = RsDevice.value(QStringLiteral("unita")).toString();
        u.label = RsDevice.value(QStringLiteral("label")).toString();
        u.descrizione = RsDevice.value(QStringLiteral("descrizione")).toString();
        u.tipo = RsDevice.value(QStringLiteral("tipo")).toString();
        u.provenienza = RsDevice.value(QStringLiteral("provenienza")).toString();
        u.pathagg = RsDevice.value(QStringLiteral("pathagg")).toString();
        elenco << u;
    }
    return elenco;
}

bool AggiornaUnita(std::int32_t cdunita, const ModificheUnita &modifiche)
{
    const Ricerca r(RsDevice, kPrimaryKey, {cdunita});
    if (!r.trovata())
        return false;
    // An unset optional leaves its column alone, while a set but empty text is written. With
    // `label` set to "" and the other three unset, the label is blanked and unita, tipo and
    // pathagg stay. With none set, Edit and Update still run.
    modifica(RsDevice, [&] {
        // The pairs refer to the caller's optionals without copying them, which holds because the
        // lambda runs before this function returns. A new member of ModificheUnita is written only
        // once it is listed here.
        const std::pair<const char *, const std::optional<QString> &> campi[] = {
            {"unita", modifiche.unita},
            {"label", modifiche.label},
            {"tipo", modifiche.tipo},
            {"pathagg", modifiche.pathagg}};
        for (const auto &[nome, valore] : campi)
            if (valore)
                RsDevice(QLatin1String(nome)) = *valore;
    });
    return true;
}

std::optional<DatiCartella> Cartella(const QString &cdprop, const QString &tipo)
{
    // Code and kind form the key together, so the code alone doesn't identify a folder.
    const Ricerca r(RsNomi, kPrimaryKey, {cdprop, tipo});
    if (!r.trovata())
        return std::nullopt;
    return leggiCartella(r);
}

std::optional<DatiCartella> CartellaPerNome(const QString &descrizione)
{
    const Ricerca r(RsNomi, QStringLiteral("Index1"), {descrizione});
    if (!r.trovata())
        return std::nullopt;
    return leggiCartella(r);
}

std::optional<DatiSottoCartella> SottoCartella(std::int32_t scartella)
{
    const Ricerca r(RsSottoCartelle, kPrimaryKey, {scartella});
    if (!r.trovata())
        return std::nullopt;
    // Filled by position: tipo comes before cartella, as the struct declares them, and a swap of
    // these texts would go unnoticed.
    return DatiSottoCartella{r.numero("scartella"), r.testo("tipo"), r.testo("cartella"),
                             r.testo("descrizione")};
}

std::int32_t CodiceSottoCartella(const QString &descrizione, const QString &tipo,
                                 const QString &cartella)
{
    // The name comes first in this key, then the folder's kind and code, so equal names in
    // different folders are told apart.
    const Ricerca r(RsSottoCartelle, QStringLiteral("Index2"), {descrizione, tipo, cartella});
    return r.trovata() ? r.numero("scartella") : 0;
}

std::optional<QString> NomeAutore(std::int32_t cdautore)
{
    // A document whose author is Null carries cdautore 0; that 0 is sought here like any other
    // code and gives nullopt when no such row exists.
    return testoPerCodice(RsAutori, cdautore, "descrizione");
}

std::int32_t CodiceAutore(const QString &descrizione)
{
    return codicePerNome(RsAutori, descrizione, "cdautore");
}

std::optional<QString> NomeTipoDocumento(std::int32_t tipodocumento)
{
    return testoPerCodice(RsTipiDocumento, tipodocumento, "shdescrizione");
}

std::int32_t CodiceTipoDocumento(const QString &shdescrizione)
{
    // The last argument is the column holding the code, which in this table bears the same name as
    // the field of Tdocumenti that refers to it.
    return codicePerNome(RsTipiDocumento, shdescrizione, "tipodocumento");
}

} // namespace MainDb
