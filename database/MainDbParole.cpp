// The keyword index: the dictionary Tparole, the word-to-document links Tcollegamenti and the
// comments in rows of 60 characters, Tcommenti. Words come from Generiche::EstraiTermini, the
// tokenizer the keyword search uses too.
#include "database/MainDb.h"
#include "database/RecordsetCondivisi.h"

#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "common/Termini.h"
#include "common/TextWidth.h"
#include "database/MainDbInterno.h"
#include "database/Registro.h"
#include "database/Riprova.h"
#include "platform/db/Servers.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QSet>

namespace MainDb
{

using namespace detail;

namespace
{

constexpr int kLunghezzaParola = 20;
constexpr int kLunghezzaRiga = 60;

// The words of a text as the index stores them: tokenized, cut to 20 characters.
QStringList parole(const QString &testo)
{
    QStringList out;
    const QStringList termini =
        Generiche::EstraiTermini(testo, 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &t : termini) {
        const QString w = t.trimmed();
        if (!w.isEmpty())
            out.append(common::leftChars(w, kLunghezzaParola));
    }
    return out;
}

// The code of a word in the dictionary, 0 when it is not there.
std::int32_t codiceParola(const QString &parola)
{
    return LeggiCampo(RsParole, parola, QStringLiteral("Index1"), QStringLiteral("PrimaryKey"),
                      QStringLiteral("codParola"))
        .toInt();
}

// The counter gave no code for a new word, and has told why: message 479 follows, unless what it
// told is that the server cannot be reached, which says already that the work was not saved (one
// server stop, one message).
void avvisaParolaSenzaCodice(const db::ErrorInfo &perche)
{
    if (perche.number != db::err::ServerUnreachable)
        Generiche::Avvisa(MainApi::Testo(479), ui::vbOKOnly, ui::ProductName);
}

// The code of a word, added to the dictionary with a code of counter "P" when it is new; 0 when
// the counter gave none (after message 479, or the counter's own alone).
std::int32_t codiceOAggiungi(const QString &parola)
{
    std::int32_t codice = codiceParola(parola);
    if (codice != 0)
        return codice;
    // Inside a transaction on a file archive the look-up above and the row below are one piece:
    // the transaction holds the archive's write lock, so no other program adds the word between
    // them, and a failure rolls the code back with the caller's unit. The row is written with
    // one prepared statement and no savepoint of its own, whose page copies would be written
    // again for every word of a batch.
    if (SpazioLavoro.TransactionLevel() > 0 && !detail::archivioSuServer()) {
        db::ErrorInfo perche;
        codice = ProssimoProgressivo(QStringLiteral("P"), &perche);
        if (codice == 0) {
            avvisaParolaSenzaCodice(perche);
            return 0;
        }
        DbArchivio.Execute(QStringLiteral("INSERT INTO Tparole (codParola, parola) VALUES (?, ?)"),
                           QVariantList{codice, parola}, db::dbFailOnError);
        return codice;
    }
    // On a server archive another program may add the same word after the look-up above and
    // commit before this row is saved (it waits for the counter meanwhile): its row is the
    // word's code, and the code taken here goes back with the savepoint.
    try {
        db::Transaction t(SpazioLavoro);
        db::ErrorInfo perche;
        codice = ProssimoProgressivo(QStringLiteral("P"), &perche);
        if (codice == 0) {
            avvisaParolaSenzaCodice(perche);
            return 0;
        }
        RsParole.AddNew();
        RsParole(QStringLiteral("codParola")) = codice;
        RsParole(QStringLiteral("parola")) = parola;
        RsParole.Update();
        t.commit();
        return codice;
    } catch (const db::Error &e) {
        if (e.Number() != db::err::DuplicateKey)
            throw;
        annullaModifica(RsParole);
        codice = codiceParola(parola);
        if (codice == 0)
            throw;
        return codice;
    }
}

// Links a word to a document unless the link is there: one prepared statement, which without
// the fail-on-error option skips a link already written.
void collega(std::int32_t codParola, std::int32_t coddocumento)
{
    DbArchivio.Execute(
        QStringLiteral("INSERT INTO Tcollegamenti (codparola, coddocumento) VALUES (?, ?)"),
        QVariantList{codParola, coddocumento});
}

// Every word that the document's own texts give its links: title, comment, file name and, when
// the archive indexes them, the names of its folder, author and type as they are stored now.
QSet<QString> paroleDelDocumento(std::int32_t coddocumento)
{
    QSet<QString> set;
    db::Recordset rs = DbArchivio.OpenRecordset(
        QStringLiteral("SELECT d.titolo, d.path, n.descrizione AS cartella, a.descrizione AS "
                       "autore, t.shdescrizione AS tipo FROM Tdocumenti d "
                       "LEFT JOIN Tnomi n ON n.cdprop = d.cdprop AND n.tipo = d.tipoprop "
                       "LEFT JOIN TAutori a ON a.cdautore = d.cdautore "
                       "LEFT JOIN Ttipodoc t ON t.tipodocumento = d.tipodocumento "
                       "WHERE d.coddocumento = ?"),
        QVariantList{coddocumento}, db::dbOpenSnapshot);
    if (rs.EOF_())
        return set;
    QStringList testi;
    testi << rs.value(0).toString();
    QString nome, estensione, cartella, directory, nomeCompleto;
    Generiche::DividiPercorso(Generiche::NormalizzaPercorso(rs.value(1).toString()), nome,
                              estensione, cartella, directory, nomeCompleto);
    if (!nomeCompleto.trimmed().isEmpty())
        testi << QLatin1Char('"') + nomeCompleto.trimmed() + QLatin1Char('"');
    if (Generiche::IndicizzaChiavi)
        testi << rs.value(2).toString() << rs.value(3).toString() << rs.value(4).toString();
    rs.Close();
    QString commento;
    if (LeggiCommento(coddocumento, commento))
        testi << commento;
    for (const QString &t : std::as_const(testi))
        for (const QString &w : parole(t))
            set.insert(w);
    return set;
}

} // namespace

bool IndicizzaTesto(std::int32_t coddocumento, const QString &testo, const QString &tipo,
                    bool cancellaParole, bool cancellaCommenti)
{
    try {
        if (cancellaParole)
            DbArchivio.Execute(QStringLiteral("DELETE FROM Tcollegamenti WHERE coddocumento = ?"),
                               QVariantList{coddocumento}, db::dbFailOnError);
        if (cancellaCommenti)
            DbArchivio.Execute(QStringLiteral("DELETE FROM Tcommenti WHERE coddocumento = ?"),
                               QVariantList{coddocumento}, db::dbFailOnError);
        if (testo.trimmed().isEmpty())
            return true;

        for (const QString &parola : parole(testo)) {
            const std::int32_t codice = codiceOAggiungi(parola);
            if (codice == 0)
                return false;
            collega(codice, coddocumento);
        }

        if (tipo == QLatin1String("C")) {
            const QStringList righe = common::splitChars(testo, kLunghezzaRiga);
            for (qsizetype n = 0; n < righe.size(); ++n) {
                RsCommenti.AddNew();
                RsCommenti(QStringLiteral("coddocumento")) = coddocumento;
                RsCommenti(QStringLiteral("nriga")) = int(n);
                RsCommenti(QStringLiteral("testo")) = common::fitChars(righe.at(n), kLunghezzaRiga);
                RsCommenti.Update();
            }
        }
        return true;
    } catch (const std::exception &e) {
        annullaModifica(RsParole);
        annullaModifica(RsCollegamenti);
        annullaModifica(RsCommenti);
        if (Generiche::ConflittoDellUnita(e))
            throw; // the unit rolls back, then asks
        Generiche::Avvisa(db::errorInfo(e).description, ui::vbOKOnly, QString(),
                          db::errorInfo(e).number);
        return false;
    }
}

bool LeggiCommento(std::int32_t coddocumento, QString &testo, const db::Database &database)
{
    testo.clear();
    try {
        db::Database d = database.isNothing() ? DbArchivio : database;
        db::Recordset rs = d.OpenRecordset(
            QStringLiteral("SELECT testo FROM Tcommenti WHERE coddocumento = ? ORDER BY nriga"),
            QVariantList{coddocumento}, db::dbOpenSnapshot);
        if (rs.EOF_()) {
            rs.Close();
            return false;
        }
        // Full rows keep their 60 characters (a blank that ends one survives); the blanks that
        // fill the last row are dropped.
        QString joined;
        for (; !rs.EOF_(); rs.MoveNext())
            joined += common::fitChars(rs.value(0).toString(), kLunghezzaRiga);
        rs.Close();
        while (joined.endsWith(QLatin1Char(' ')))
            joined.chop(1);
        testo = joined;
        return true;
    } catch (const std::exception &e) {
        qCInfo(lcDatabase) << "reading the comment of a document, error" << db::errorInfo(e).number;
        testo.clear();
        return false;
    }
}

bool ReindicizzaDescrizione(const QString &vecchia, const QString &nuova,
                            const QString &sqlDocumenti, const QVariantList &parametri)
{
    ui::WaitCursor attesa;
    if (vecchia.trimmed() == nuova.trimmed())
        return true;
    try {
        QList<std::int32_t> documenti;
        {
            db::Recordset rs =
                DbArchivio.OpenRecordset(sqlDocumenti, parametri, db::dbOpenSnapshot);
            for (; !rs.EOF_(); rs.MoveNext())
                documenti.append(rs.value(0).toInt());
            rs.Close();
        }
        if (documenti.isEmpty())
            return true;

        db::Transaction transazione(SpazioLavoro);

        // The old name's words that are in the dictionary.
        QList<QPair<QString, std::int32_t>> vecchie;
        for (const QString &p : parole(vecchia))
            if (const std::int32_t c = codiceParola(p))
                vecchie.append({p, c});
        // The new name's words, added to the dictionary when missing.
        const QStringList paroleNuove = parole(nuova);
        QList<std::int32_t> nuove;
        for (const QString &p : paroleNuove) {
            const std::int32_t c = codiceOAggiungi(p);
            if (c == 0) {
                transazione.rollback();
                db::DBEngine::Idle(db::dbFreeLocks);
                return false;
            }
            if (!nuove.contains(c))
                nuove.append(c);
        }

        for (const std::int32_t doc : std::as_const(documenti)) {
            if (!vecchie.isEmpty()) {
                // A word the document's own texts still hold keeps its link.
                const QSet<QString> proprie = paroleDelDocumento(doc);
                for (const auto &[parola, codice] : std::as_const(vecchie)) {
                    if (proprie.contains(parola) || paroleNuove.contains(parola))
                        continue;
                    DbArchivio.Execute(QStringLiteral("DELETE FROM Tcollegamenti WHERE "
                                                      "codparola = ? AND coddocumento = ?"),
                                       QVariantList{codice, doc}, db::dbFailOnError);
                }
            }
            for (const std::int32_t c : std::as_const(nuove))
                collega(c, doc);
        }

        transazione.commit();
        db::DBEngine::Idle(db::dbFreeLocks);
        return true;
    } catch (const std::exception &e) {
        annullaModifica(RsParole);
        annullaModifica(RsCollegamenti);
        db::DBEngine::Idle(db::dbFreeLocks);
        if (Generiche::ConflittoDellUnita(e))
            throw; // the unit rolls back, then asks
        Generiche::Avvisa(db::errorInfo(e).description, ui::vbOKOnly, ui::ProductName,
                          db::errorInfo(e).number);
        return false;
    }
}

} // namespace MainDb
