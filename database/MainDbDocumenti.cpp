// Document records: insert, update with the keyword index brought up to date, and delete with
// every dependent row, the full-text entry and the file.
#include "database/MainDb.h"
#include "database/RecordsetCondivisi.h"

#include "common/Date.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "common/TextWidth.h"
#include "database/DbFullTextCatalog.h"
#include "database/FileDaEliminare.h"
#include "database/MainDbInterno.h"
#include "database/Riprova.h"
#include "database/Strade.h"
#include "platform/db/Servers.h"
#include "platform/db/Transaction.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace MainDb
{

using namespace detail;

namespace
{

const QString kPrimaryKey = QStringLiteral("PrimaryKey");

// A date as stored: yyyymmdd, "00000000" for none. Texts are read in the regional format.
QString dataSalvata(const QVariant &data)
{
    QDate d;
    switch (data.typeId()) {
    case QMetaType::QDate:
        d = data.toDate();
        break;
    case QMetaType::QDateTime:
        d = data.toDateTime().date();
        break;
    case QMetaType::QString:
        return Generiche::DataAAAAMMGG(data.toString());
    default:
        break;
    }
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("00000000");
}

// The full path of a document's file: its unit's root joined with its stored path.
bool localizzaNelleUnita(std::int32_t coddocumento, QString &percorso)
{
    RsDocumenti.setIndex(kPrimaryKey);
    RsDocumenti.Seek(QStringLiteral("="), coddocumento);
    if (RsDocumenti.NoMatch()) {
        Generiche::Avvisa(MainApi::Testo(248), ui::vbOKOnly);
        return false;
    }
    const QVariant cdunita = RsDocumenti.value(QStringLiteral("cdunita"));
    QString path =
        Generiche::NormalizzaPercorso(RsDocumenti.value(QStringLiteral("path")).toString());
    RsDevice.setIndex(kPrimaryKey);
    RsDevice.Seek(QStringLiteral("="), cdunita);
    if (RsDevice.NoMatch()) {
        Generiche::Avvisa(MainApi::Testo(240), ui::vbOKOnly);
        return false;
    }
    QString unita =
        Generiche::NormalizzaPercorso(RsDevice.value(QStringLiteral("unita")).toString());
    while (unita.endsWith(QLatin1Char('/')))
        unita.chop(1);
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const QString pieno = unita + QLatin1Char('/') + path;
    if (!QFileInfo(pieno).isFile()) {
        Generiche::Avvisa(MainApi::Testo(285) + QLatin1Char('\n') + pieno, ui::vbInformation);
        return false;
    }
    percorso = pieno;
    return true;
}

LocalizzatoreFile &localizzatore()
{
    static LocalizzatoreFile l = localizzaNelleUnita;
    return l;
}

// The type of a document's unit ("CD", "RE" ...), trimmed; empty when unknown.
QString tipoUnita(std::int32_t coddocumento)
{
    RsDocumenti.setIndex(kPrimaryKey);
    RsDocumenti.Seek(QStringLiteral("="), coddocumento);
    if (RsDocumenti.NoMatch())
        return QString();
    const QVariant cdunita = RsDocumenti.value(QStringLiteral("cdunita"));
    RsDevice.setIndex(kPrimaryKey);
    RsDevice.Seek(QStringLiteral("="), cdunita);
    return RsDevice.NoMatch() ? QString()
                              : RsDevice.value(QStringLiteral("tipo")).toString().trimmed();
}

// Deletes every row that belongs to one document; false when it has no Tdocumenti row.
bool eliminaRighe(std::int32_t cod)
{
    const QVariantList p{cod};
    const int opt = db::dbFailOnError;
    DbArchivio.Execute(QStringLiteral("DELETE FROM Tcollegamenti WHERE coddocumento = ?"), p, opt);
    DbArchivio.Execute(QStringLiteral("DELETE FROM Tdocumenti WHERE coddocumento = ?"), p, opt);
    const bool trovato = DbArchivio.RecordsAffected() > 0;
    DbArchivio.Execute(QStringLiteral("DELETE FROM Tcommenti WHERE coddocumento = ?"), p, opt);
    DbArchivio.Execute(QStringLiteral("DELETE FROM TPathDocumenti WHERE coddocumento = ?"), p, opt);
    DbArchivio.Execute(QStringLiteral("DELETE FROM Protocolli WHERE Coddocumento = ?"), p, opt);
    DbArchivio.Execute(QStringLiteral("DELETE FROM Dati_Aggiuntivi WHERE Coddocumento = ?"), p,
                       opt);
    DbArchivio.Execute(QStringLiteral("DELETE FROM bookm WHERE coddocumento = ?"), p, opt);
    // The full-text index's row of the document goes with it; the caller takes its entry out of
    // the index.
    DbArchivio.Execute(QStringLiteral("DELETE FROM TfullText WHERE coddocumento = ?"), p, opt);
    // The pre-mastering list and the thumbnail live in their own files, linked in the work
    // database.
    const db::TableDefCollection collegate = DbAppoggio.TableDefs();
    if (collegate.Exists(QStringLiteral("EXPORT")))
        DbAppoggio.Execute(QStringLiteral("DELETE FROM EXPORT WHERE coddocumento = ?"), p, opt);
    if (Generiche::ThumbnailAttivi && collegate.Exists(QStringLiteral("Immagini")))
        DbAppoggio.Execute(QStringLiteral("DELETE FROM Immagini WHERE CODICE = ?"), p, opt);
    return trovato;
}

} // namespace

std::int32_t InserisciDocumento(const QString &cdprop, const QString &tipoprop,
                                std::int32_t sottocartella, const QString &path,
                                std::int32_t tipodocumento, std::int32_t cdautore,
                                const QString &titolo, const QVariant &dtdocumento,
                                const QVariant &dtcreazione, std::int32_t cdunita,
                                const QString &provenienza, std::int32_t &cdpercorso,
                                QString &nomefile, bool mostraErrori, QString *motivo)
{
    auto rifiuto = [motivo](const QString &perche) {
        if (motivo)
            *motivo = perche;
        return 0;
    };
    if (common::charCount(path.trimmed()) > 250) {
        Generiche::Avvisa(MainApi::Testo(361), ui::vbInformation, ui::ProductName);
        return rifiuto(MainApi::Testo(361));
    }
    // Without the path's code nothing is taken: a refused insert costs no code and no question.
    if (cdpercorso == 0)
        return rifiuto(MainApi::Testo(529));
    const std::int32_t codice = ProssimoProgressivo(QStringLiteral("D"));
    if (codice == 0)
        return rifiuto(MainApi::Testo(485));
    db::Recordset *rs = &RsDocumenti;
    try {
        const QString creazione = dataSalvata(dtcreazione);
        RsDocumenti.AddNew();
        RsDocumenti(QStringLiteral("coddocumento")) = codice;
        RsDocumenti(QStringLiteral("cdprop")) = cdprop;
        RsDocumenti(QStringLiteral("tipoprop")) = tipoprop;
        RsDocumenti(QStringLiteral("sottocartella")) = sottocartella;
        RsDocumenti(QStringLiteral("path")) = common::leftChars(path, 255);
        RsDocumenti(QStringLiteral("cdunita")) = cdunita;
        RsDocumenti(QStringLiteral("cdautore")) = cdautore;
        RsDocumenti(QStringLiteral("tipodocumento")) = tipodocumento;
        RsDocumenti(QStringLiteral("titolo")) = titolo;
        RsDocumenti(QStringLiteral("dtdocumento")) = dataSalvata(dtdocumento);
        RsDocumenti(QStringLiteral("dtcreazione")) = creazione;
        RsDocumenti(QStringLiteral("dtultlettura")) = creazione;
        RsDocumenti(QStringLiteral("pagina")) = 1;
        RsDocumenti(QStringLiteral("provenienza")) = provenienza;
        RsDocumenti.Update();
        if (cdunita == -1)
            return codice;

        rs = &RsPathDocumenti;
        RsPathDocumenti.AddNew();
        RsPathDocumenti(QStringLiteral("cdunita")) = cdunita;
        RsPathDocumenti(QStringLiteral("cdpercorso")) = cdpercorso;
        RsPathDocumenti(QStringLiteral("nomefile")) = nomefile.trimmed();
        RsPathDocumenti(QStringLiteral("coddocumento")) = codice;
        RsPathDocumenti.Update();
        return codice;
    } catch (const std::exception &e) {
        annullaModifica(*rs);
        if (Generiche::ConflittoDellUnita(e))
            throw; // the unit rolls back, then asks
        if (mostraErrori)
            Generiche::Avvisa(db::errorInfo(e).description, ui::vbExclamation, ui::ProductName,
                              db::errorInfo(e).number);
        return rifiuto(db::errorInfo(e).description);
    }
}

bool AggiornaDocumento(std::int32_t coddocumento, const QString &titolo, const QString &commento,
                       const QString &cartella, const QString &autore, std::int32_t cdautore,
                       const QString &tipoDoc, std::int32_t tipodocumento)
{
    if (coddocumento == 0)
        return false;
    db::Recordset rs;
    auto fine = [&] {
        annullaModifica(rs);
        try {
            if (!rs.isNothing())
                rs.Close();
        } catch (const std::exception &) {
            // A recordset its archive closed meanwhile is closed already.
        }
        db::DBEngine::Idle(db::dbFreeLocks);
    };
    // One unit of work: a lock of another program rolls it back, asks, and Yes runs it again.
    // The messages come after the rollback: nothing is held while they wait.
    int messaggio = 0;
    bool trovato = true;
    const Generiche::EsitoUnita esito = Generiche::RiprovaSeBloccato([&] {
        messaggio = 0;
        try {
            rs = DbArchivio.OpenRecordset(QStringLiteral("Tdocumenti"), db::dbOpenTable, 0,
                                          db::dbPessimistic);
            rs.setIndex(kPrimaryKey);
            rs.Seek(QStringLiteral("="), coddocumento);
            if (rs.NoMatch()) {
                trovato = false;
                return false;
            }
            rs.Edit();
            if (!IndicizzaTesto(coddocumento, commento, QStringLiteral("C"), true, true)) {
                messaggio = 481;
            } else {
                QStringList testi{titolo};
                if (Generiche::IndicizzaChiavi)
                    testi << cartella << autore << tipoDoc;
                QString nome, estensione, cartellaFile, directory, nomeCompleto;
                Generiche::DividiPercorso(
                    Generiche::NormalizzaPercorso(rs.value(QStringLiteral("path")).toString()),
                    nome, estensione, cartellaFile, directory, nomeCompleto);
                testi << QLatin1Char('"') + nomeCompleto.trimmed() + QLatin1Char('"');
                for (const QString &t : std::as_const(testi)) {
                    if (!IndicizzaTesto(coddocumento, t, QStringLiteral("T"), false, false)) {
                        messaggio = 482;
                        break;
                    }
                }
            }
            if (messaggio != 0) {
                annullaModifica(rs);
                return false;
            }
            rs(QStringLiteral("titolo")) = titolo;
            rs(QStringLiteral("cdautore")) = cdautore;
            rs(QStringLiteral("tipodocumento")) = tipodocumento;
            rs.Update();
            return true;
        } catch (...) {
            annullaModifica(rs);
            throw;
        }
    });
    fine();
    if (esito == Generiche::EsitoUnita::Rifiutato && trovato && messaggio != 0)
        Generiche::Avvisa(MainApi::Testo(messaggio), ui::vbOKOnly);
    return esito == Generiche::EsitoUnita::Fatto;
}

void ImpostaLocalizzatoreFile(LocalizzatoreFile l)
{
    localizzatore() = l ? std::move(l) : LocalizzatoreFile(localizzaNelleUnita);
}

bool EliminaDocumento(std::int32_t coddocumento, bool &cancellaFile, bool conFullText)
{
    using velmora::fulltext::MotoreFullText;
    std::unique_ptr<MotoreFullText> motore;
    std::unique_ptr<FileDaEliminare> file;
    try {
        RsDocumenti.setIndex(kPrimaryKey);
        RsDocumenti.Seek(QStringLiteral("="), coddocumento);
        if (RsDocumenti.NoMatch()) {
            Generiche::Avvisa(MainApi::Testo(248), ui::vbOKOnly);
            return false;
        }
        const QString titolo = RsDocumenti.value(QStringLiteral("titolo")).toString().trimmed();
        QString provenienza;
        const bool copia = DocumentoCollegato(coddocumento, provenienza);
        if (copia)
            cancellaFile = false;
        const bool figli = !copia && HaFigli(coddocumento);
        if (figli) {
            RsDocumenti.Seek(QStringLiteral("="), coddocumento);
            const QString domanda =
                QLatin1Char('\'') +
                RsDocumenti.value(QStringLiteral("titolo")).toString().trimmed() +
                QLatin1Char('\'') + QLatin1Char('\n') + MainApi::Testo(791) + QLatin1Char('\n') +
                MainApi::Testo(560);
            if (Chiedi(domanda, ui::vbQuestion + ui::vbYesNo) != ui::vbYes)
                return false;
        }

        // The full-text engine first: when it cannot take the entry out, nothing is deleted.
        if (conFullText && !IndiceFullTextAssente) {
            motore = std::make_unique<MotoreFullText>();
            motore->Collega(CatalogoFullText());
            if (!motore->Disponibile() || !motore->ApriIndice(PathIndiceFullText)) {
                Generiche::Avvisa(ProblemaCancellazione(motore->lastMessage(), PathIndiceFullText),
                                  ui::vbInformation, ui::ProductName);
                motore->Rilascia();
                return false;
            }
        }

        // The file is found and set aside before any row goes; a file on a CD stays.
        if (cancellaFile) {
            if (tipoUnita(coddocumento) == QLatin1String("CD")) {
                Generiche::Avvisa(MainApi::Testo(336), ui::vbInformation, ui::ProductName);
            } else {
                QString percorso;
                std::int32_t codice = coddocumento;
                if (!localizzatore()(codice, percorso)) {
                    if (motore)
                        motore->Rilascia();
                    return false;
                }
                file = std::make_unique<FileDaEliminare>(percorso, coddocumento);
            }
        }

        // One unit of work: a lock of another program rolls the rows back, asks, and Yes deletes
        // them again; the file stays set aside meanwhile and comes back on No.
        db::ErrorInfo errore;
        const Generiche::EsitoUnita esito = Generiche::RiprovaSeBloccato(
            [&] {
                if (!EliminaRecordDocumento(coddocumento, copia, figli))
                    return false; // the rows roll back, the file comes back with `file`
                if (motore) {
                    qint32 entry = 0;
                    QString nessunPercorso, messaggio;
                    motore->CercaDocumento(coddocumento, entry, nessunPercorso, messaggio);
                    if (entry > 0 && !motore->RimuoviDocumento(entry))
                        throw std::runtime_error(motore->lastMessage().toStdString());
                }
                return true;
            },
            &errore);
        if (esito == Generiche::EsitoUnita::Errore && errore.number == db::err::CommitUnknown) {
            // The server's record of the commit was out of reach: the file stays aside and
            // noted until the next opening finds the row there (the file comes back) or gone
            // (the file goes). The document is named, so the user can look for it meanwhile.
            if (file)
                file->inSospeso();
            if (motore)
                motore->Rilascia();
            Generiche::Avvisa(
                MainApi::Testo(774).arg(QLatin1Char('\'') + titolo + QLatin1Char('\'')),
                ui::vbInformation, ui::ProductName, errore.number);
            return false;
        }
        if (esito == Generiche::EsitoUnita::Errore)
            throw db::Error(errore.number, errore.description);
        if (esito != Generiche::EsitoUnita::Fatto) {
            if (motore)
                motore->Rilascia();
            return false;
        }
        if (file)
            file->elimina();
        if (motore) {
            motore->ChiudiIndice();
            motore->Rilascia();
        }
        db::DBEngine::Idle(db::dbFreeLocks);
        return true;
    } catch (const std::exception &e) {
        if (motore)
            motore->Rilascia();
        Generiche::Avvisa(ProblemaCancellazione(db::errorInfo(e).description,
                                                QString::number(db::errorInfo(e).number)),
                          ui::vbInformation, ui::ProductName, db::errorInfo(e).number);
        return false;
    }
}

QString ProblemaCancellazione(const QString &motivo, const QString &altrimenti)
{
    const QString perche = motivo.trimmed().isEmpty() ? altrimenti : motivo.trimmed();
    return MainApi::Testo(494).trimmed() + QLatin1Char(' ') + perche;
}

bool EliminaRigheDocumento(std::int32_t coddocumento, bool conFigli)
{
    if (conFigli) {
        QList<std::int32_t> figli;
        db::Recordset rs =
            DbArchivio.OpenRecordset(QStringLiteral("SELECT cdfiglio FROM TLink WHERE cdpadre = ?"),
                                     QVariantList{coddocumento}, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            figli.append(rs.value(0).toInt());
        rs.Close();
        for (const std::int32_t f : std::as_const(figli)) {
            eliminaRighe(f);
            DbArchivio.Execute(QStringLiteral("DELETE FROM TLink WHERE cdfiglio = ?"),
                               QVariantList{f}, db::dbFailOnError);
        }
    }
    if (!eliminaRighe(coddocumento))
        return false;
    // Its links as a copy and as a parent: no row may name a document that is gone.
    DbArchivio.Execute(QStringLiteral("DELETE FROM TLink WHERE cdfiglio = ? OR cdpadre = ?"),
                       QVariantList{coddocumento, coddocumento}, db::dbFailOnError);
    return true;
}

bool EliminaRecordDocumento(std::int32_t coddocumento, bool comeFiglio, bool conFigli)
{
    QString errore;
    Q_UNUSED(comeFiglio);
    try {
        db::Transaction transazione(SpazioLavoro);
        if (!EliminaRigheDocumento(coddocumento, conFigli)) {
            errore = MainApi::Testo(248);
            throw std::runtime_error("not found");
        }
        transazione.commit();
        return true;
    } catch (const std::exception &e) {
        if (Generiche::ConflittoDellUnita(e))
            throw; // the unit rolls back, then asks
        // Rolled back when the scope ended; then the user is told.
        Generiche::Avvisa(errore.isEmpty() ? db::errorInfo(e).description : errore, ui::vbOKOnly,
                          ui::ProductName, errore.isEmpty() ? db::errorInfo(e).number : 0);
        return false;
    }
}

} // namespace MainDb
