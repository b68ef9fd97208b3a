// The maintenance commands: full-text reset, compaction, empty storage units, dictionary rebuild,
// counter alignment.
#include "database/MainDbManutenzione.h"

#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "database/ArchivioServer.h"
#include "database/MainDb.h"
#include "database/MainDbInterno.h"
#include "database/Registro.h"
#include "database/Strade.h"
#include "platform/db/Servers.h"
#include "platform/db/Transaction.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace MainDb
{

namespace
{

// Title of the message boxes this unit shows itself, errors included.
const QString kTitolo = ui::ProductName;
// Empty until ImpostaRinomina sets it; compattaAperto tests it before the rename and falls back to
// std::rename.
Rinomina g_rinomina;

QString testo(int id)
{
    return MainApi::Testo(id);
}

// Joins the numbered texts into one Yes/No box, one text a line, so {393, 252, 560} is a single
// question of three lines. Any answer other than vbYes counts as a refusal.
bool chiedi(std::initializer_list<int> righe)
{
    QStringList testi;
    for (int id : righe)
        testi << testo(id);
    return Chiedi(testi.join(QStringLiteral("\r\n")), ui::vbYesNo | ui::vbQuestion, kTitolo) ==
           ui::vbYes;
}

// Flushes a file or a folder to the disk; a read-only descriptor is enough for fsync, and it is
// the way a folder can be opened too. A path that does not open is passed over without an error.
void sincronizza(const QString &percorso)
{
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Opens the archive for this program alone; on every way out it is closed and opened shared
// again, with the main window's archive menus.
class UsoEsclusivo
{
public:
    // When the exclusive opening fails, the user is told here, so a caller only tests the object
    // and returns. The constructor has completed even then, so the destructor still runs and
    // brings the archive back to shared use.
    UsoEsclusivo() : ok_(RiapriDatabase(false))
    {
        if (!ok_)
            Chiedi(testo(445), ui::vbInformation, kTitolo);
    }
    ~UsoEsclusivo() { condiviso(); }
    explicit operator bool() const { return ok_; }

    // Static, so that the commands which close the archive themselves and hold it by other means
    // (CompattaDatabase, SpostaArchivioSuServer) end in the same way without an object of this
    // class.
    static void condiviso()
    {
        ChiudiDatabase();
        // The menus are refreshed only when the archive did open again.
        if (ApriDatabase(false))
            Generiche::AggiornaMenu(QStringLiteral("A"), ui::Forms::mainForm());
    }

private:
    bool ok_;
};

// The schema name under which `d` holds `file`.
QString schema(db::Database &d, const QString &file)
{
    // Both sides are compared as canonical paths, so a symbolic link or a relative path still
    // finds its schema. In SQLite's database_list column 1 is the schema name and column 2 its
    // file. The name comes back already in double quotes, ready to be put into SQL text.
    const QString cercato = QFileInfo(file).canonicalFilePath();
    db::Recordset rs =
        d.OpenRecordset(QStringLiteral("PRAGMA database_list"), QVariantList{}, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext())
        if (QFileInfo(rs.value(2).toString()).canonicalFilePath() == cercato)
            return QLatin1Char('"') + rs.value(1).toString() + QLatin1Char('"');
    db::raise(db::err::CannotOpen, file);
}

// `schema` arrives quoted from the function above, while `tabella` is quoted here with its inner
// quotes doubled: a"b becomes "a""b". COUNT(*) gives one row even for an empty table, so EOF needs
// no test.
std::int64_t righe(db::Database &d, const QString &schema, const QString &tabella)
{
    db::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1.\"%2\"")
                                           .arg(schema, QString(tabella).replace('"', "\"\"")),
                                       QVariantList{}, db::dbOpenSnapshot);
    return rs.value(0).toLongLong();
}

// Leaves out SQLite's internal tables. compattaAperto compares two of these lists whole, so names
// and their order must both agree.
QStringList tabelle(db::Database &d, const QString &schema)
{
    QStringList out;
    db::Recordset rs = d.OpenRecordset(
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite_%'")
            .arg(schema),
        QVariantList{}, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext())
        out << rs.value(0).toString();
    return out;
}

// `d` must already have `file` open, and both callers open it exclusively. Up to the rename the
// original is only read, so a failure costs no more than the copy. After the rename `d` still
// refers to the replaced file, so the callers close it and do no further work on that file through
// it.
void compattaAperto(db::Database &d, const QString &file)
{
    const QFileInfo info(file);
    const QString nome =
        info.fileName().compare(QStringLiteral("thumb32.mdb"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("Thumbtmp.mdb")
            : QStringLiteral("CmpDb32.mdb");
    // The copy lies in the folder of the original because a rename is atomic only within one file
    // system.
    const QString nuovo = info.dir().filePath(nome);
    // A copy left by a run that was stopped is never the archive: it goes first.
    QFile::remove(nuovo);
    // SQLite would take a journal left under this name as belonging to the new copy and could roll
    // it back into it.
    QFile::remove(nuovo + QStringLiteral("-journal"));
    try {
        const QString origine = schema(d, file);
        // VACUUM INTO writes a compact copy and leaves the source alone. The path is bound as a
        // parameter, so quotes in it need no escaping; the schema name cannot be bound and is put
        // into the text. It must run outside any transaction.
        d.Execute(QStringLiteral("VACUUM %1 INTO ?").arg(origine), {nuovo}, db::dbFailOnError);
        {
            // The copy is checked through a workspace of its own, closed before the rename so that
            // this check leaves no connection open on the file being put in place.
            db::Workspace ws = db::DBEngine::CreateWorkspace();
            db::Database copia = ws.OpenDatabase(nuovo, false, true);
            const QString destinazione = schema(copia, nuovo);
            db::Recordset rs =
                copia.OpenRecordset(QStringLiteral("PRAGMA %1.integrity_check").arg(destinazione),
                                    QVariantList{}, db::dbOpenSnapshot);
            // integrity_check answers with the single row "ok" for a sound database and with a
            // list of problems otherwise, so the first row decides.
            if (rs.EOF_() || rs.value(0).toString() != QLatin1String("ok"))
                db::raiseText(db::err::Corrupt, nuovo);
            rs.Close();
            const QStringList nomi = tabelle(d, origine);
            if (nomi != tabelle(copia, destinazione))
                db::raiseText(db::err::Corrupt, nuovo);
            // A sound copy could still lack rows, so the counts are compared table by table: 1200
            // rows against 1199 in Tdocumenti raises Corrupt with that table's name after the
            // path.
            for (const QString &t : nomi)
                if (righe(d, origine, t) != righe(copia, destinazione, t))
                    db::raiseText(db::err::Corrupt, nuovo + QStringLiteral(": ") + t);
            copia.Close();
            ws.Close();
        }
        // The content must reach the disk before the name does; the other way round, a power cut
        // could leave the archive's name on a file not fully written.
        sincronizza(nuovo);
        const bool rinominato = g_rinomina ? g_rinomina(nuovo, file)
                                           : std::rename(QFile::encodeName(nuovo).constData(),
                                                         QFile::encodeName(file).constData()) == 0;
        if (!rinominato)
            db::raiseText(db::err::CannotOpen, file);
        // The rename is a change to the folder, so the folder is synced as well to make it last.
        sincronizza(info.absolutePath());
    } catch (...) {
        // Removes the half-made or rejected copy, then lets the same error go on to the caller.
        QFile::remove(nuovo);
        throw;
    }
}

// A file of a server archive is compacted where it lies, by the server's own maintenance, which
// holds it for itself alone meanwhile (3045 while another program has it open); no copy of it is
// written, so there is nothing to put in place.
void compattaSuServer(const QString &link)
{
    const QString nessuna = QFileInfo(link).dir().filePath(QStringLiteral("CmpDb32.mdb"));
    QFile::remove(nessuna); // left by a folder archive's run that was stopped
    // The file is named to the server by its base name after the server part of the link, as in
    // ";FILE=velmora32.mdb".
    db::DBEngine::CompactDatabase(
        db::ServerOf(link) + QStringLiteral(";FILE=") + QFileInfo(link).fileName(), nessuna);
}

} // namespace

// An empty function brings std::rename back.
void ImpostaRinomina(Rinomina rinomina)
{
    g_rinomina = std::move(rinomina);
}

// A server link goes to the server's own maintenance; a real file is opened exclusively and
// copied. Errors pass to the caller once the database and workspace are closed, since no message
// is shown here.
void CompattaFile(const QString &file)
{
    if (db::IsServerLink(file)) {
        compattaSuServer(file);
        return;
    }
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.OpenDatabase(file, true);
    try {
        compattaAperto(d, file);
    } catch (...) {
        d.Close();
        ws.Close();
        throw;
    }
    d.Close();
    ws.Close();
}

// The checks and the question come before ChiudiDatabase, so a refusal returns with nothing to
// reopen. Past that point errors are caught and shown, and the run falls through to condiviso().
bool CompattaDatabase()
{
    if (!ArchivioLiberabile(kTitolo) || !chiedi({393, 252, 560}))
        return false;
    if (!LiberaArchivio(kTitolo))
        return false;
    // Read before the archive is closed, so the run goes by the setting in force while it was
    // open.
    const bool thumb = Generiche::ThumbnailAttivi;
    ChiudiDatabase();
    bool ok = true;
    {
        // Optional, so that the catch block can drop the wait cursor before its message box
        // appears.
        std::optional<ui::WaitCursor> attesa(std::in_place);
        try {
            const QString archivio =
                detail::trovaFile(detail::cartellaDati(), QStringLiteral("velmora32.mdb"));
            const QString miniature =
                detail::trovaFile(detail::cartellaDati(), QStringLiteral("thumb32.mdb"));
            if (db::IsServerLink(archivio)) {
                // The server holds each file for its maintenance alone while it runs.
                compattaSuServer(archivio);
                if (thumb && !miniature.isEmpty())
                    CompattaFile(miniature);
            } else {
                // The archive is held for this program alone from the first file to the last.
                db::Workspace ws = db::DBEngine::CreateWorkspace();
                db::Database d = ws.OpenDatabase(archivio, true);
                try {
                    compattaAperto(d, archivio);
                    // The archive's own file has been replaced by now. A failure on the thumbnails
                    // leaves it compacted, and the command still returns false.
                    if (thumb && !miniature.isEmpty())
                        CompattaFile(miniature);
                } catch (...) {
                    d.Close();
                    ws.Close();
                    throw;
                }
                d.Close();
                ws.Close();
            }
        } catch (const std::exception &e) {
            ok = false;
            attesa.reset();
            MostraErrore(db::errorInfo(e).description, db::errorInfo(e).number, ui::vbOKOnly,
                         kTitolo);
        }
    }
    UsoEsclusivo::condiviso();
    return ok;
}

// Each step that can refuse comes before ChiudiDatabase. After it the archive is reopened whether
// the move succeeded, failed or was cancelled, and the result is true only when
// SpostaCartellaSuServer returned without an error.
bool SpostaArchivioSuServer(const QString &server, const AvanzamentoServer &avanzamento)
{
    if (!ArchivioLiberabile(kTitolo))
        return false;
    const QString cartella = detail::cartellaDati();
    // A non-empty server name means the archive is on a server already: message 942 and no move.
    if (!ServerArchivio(cartella).isEmpty()) {
        Chiedi(testo(942), ui::vbInformation, kTitolo);
        return false;
    }
    // The server is confirmed before anything is sent to it; a database there that cannot take
    // the archive is told before anything is asked.
    if (!AccettaServer(server, cartella))
        return false;
    // This early check is left out when PreparaCopiaServer is set.
    if (!PreparaCopiaServer) {
        try {
            ControllaDatabaseServer(server);
        } catch (const std::exception &e) {
            MostraErrore(db::errorInfo(e).description, db::errorInfo(e).number, ui::vbOKOnly,
                         kTitolo);
            return false;
        }
    }
    if (!chiedi({1068, 252, 560}))
        return false;
    if (!LiberaArchivio(kTitolo))
        return false;
    // Closed here, then held by the move for this program alone until the links are in place.
    ChiudiDatabase();
    bool ok = false;
    try {
        SpostaCartellaSuServer(cartella, server, avanzamento);
        ok = true;
    } catch (const std::exception &e) {
        // A cancel is the user's own: the archive stays in its folder without a word.
        if (db::errorInfo(e).number != 3059)
            MostraErrore(db::errorInfo(e).description, db::errorInfo(e).number, ui::vbOKOnly,
                         kTitolo);
    }
    UsoEsclusivo::condiviso();
    return ok;
}

void AzzeraIndiceFullText()
{
    // Refused first, naming the windows in the way, when it cannot have the archive alone; then
    // asked, as every command that throws work of the archive away.
    if (!ArchivioLiberabile(kTitolo) || !chiedi({98, 560}))
        return;
    if (!LiberaArchivio(kTitolo))
        return;
    // -1 stands for an index not made again; 0 is a good result, the count of a TfullText that was
    // already empty.
    qint64 tolti = -1;
    QString errore;
    {
        UsoEsclusivo uso;
        if (!uso)
            return;
        try {
            // Declared after `uso`, so it is destroyed first: an uncommitted deletion is rolled
            // back before the archive is closed and reopened.
            db::Transaction t(SpazioLavoro);
            DbArchivio.Execute(QStringLiteral("DELETE FROM TfullText"), db::dbFailOnError);
            const qint64 righe = DbArchivio.RecordsAffected();
            velmora::fulltext::MotoreFullText motore;
            const bool creato = motore.CreaIndice(PathIndiceFullText);
            // Read before the engine is released; it is the text shown when CreaIndice fails.
            errore = motore.lastMessage();
            motore.Rilascia();
            // The bookkeeping keeps its rows when the index was not made again.
            if (creato) {
                t.commit();
                tolti = righe;
            }
        } catch (const std::exception &e) {
            MostraErrore(db::errorInfo(e).description, db::errorInfo(e).number, ui::vbOKOnly,
                         kTitolo);
            return;
        }
    }
    // Told once the archive is shared again.
    if (tolti >= 0)
        Chiedi(testo(99).arg(tolti), ui::vbInformation, kTitolo);
    else
        Chiedi(QStringLiteral("Error n° ") + errore, ui::vbExclamation, kTitolo);
}

void EliminaDeviceVuoti()
{
    if (!ArchivioLiberabile(kTitolo) || !chiedi({778, 560}))
        return;
    int eliminati = 0;
    {
        UsoEsclusivo uso;
        if (!uso)
            return;
        try {
            db::Transaction t(SpazioLavoro);
            // NOT EXISTS rather than NOT IN: a single document with a null cdunita would make NOT
            // IN true for no unit, and nothing would be deleted.
            DbArchivio.Execute(QStringLiteral("DELETE FROM Tdevice WHERE NOT EXISTS (SELECT 1 "
                                              "FROM Tdocumenti d WHERE d.cdunita = "
                                              "Tdevice.cdunita)"),
                               db::dbFailOnError);
            eliminati = DbArchivio.RecordsAffected();
            t.commit();
        } catch (const std::exception &e) {
            eliminati = 0;
            MostraErrore(db::errorInfo(e).description, db::errorInfo(e).number, ui::vbOKOnly,
                         kTitolo);
            return;
        }
    }
    // Message 730 when at least one unit went, 1028 when there was none to delete.
    Chiedi(testo(eliminati > 0 ? 730 : 1028), ui::vbInformation, kTitolo);
}

namespace
{

struct DocumentoDaIndicizzare {
    std::int32_t codice = 0;
    QString titolo, path, cartella, tipo, autore;
};

// The placeholder name DEFAULT, in any case and with blanks around it, counts as no name, so "
// Default " gives an empty string and adds no word to the index.
QString nome(const QVariant &v)
{
    const QString t = v.toString().trimmed();
    return t.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0 ? QString() : t;
}

} // namespace

void RicostruisciDizionario(const AvanzamentoRicostruzione &avanzamento)
{
    if (!ArchivioLiberabile(kTitolo) || !chiedi({395, 252, 560}))
        return;
    UsoEsclusivo uso;
    if (!uso)
        return;
    // The whole list is read into memory first, so no recordset stays open on these tables while
    // the loop writes and commits. The left joins keep documents without a folder, type or author;
    // their names come out empty.
    std::vector<DocumentoDaIndicizzare> documenti;
    try {
        db::Recordset rs = DbArchivio.OpenRecordset(
            QStringLiteral("SELECT d.coddocumento, d.titolo, d.path, n.descrizione, "
                           "t.shdescrizione, a.descrizione FROM Tdocumenti d "
                           "LEFT JOIN Tnomi n ON n.cdprop = d.cdprop AND n.tipo = d.tipoprop "
                           "LEFT JOIN Ttipodoc t ON t.tipodocumento = d.tipodocumento "
                           "LEFT JOIN TAutori a ON a.cdautore = d.cdautore ORDER BY d.rowid"),
            QVariantList{}, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            documenti.push_back({rs.value(0).toInt(), rs.value(1).toString(),
                                 rs.value(2).toString(), nome(rs.value(3)), nome(rs.value(4)),
                                 nome(rs.value(5))});
    } catch (const std::exception &e) {
        MostraErrore(db::errorInfo(e).description, db::errorInfo(e).number, ui::vbOKOnly, kTitolo);
        return;
    }
    int scritti = 0, scartati = 0;
    for (const DocumentoDaIndicizzare &doc : documenti) {
        bool ok = false;
        try {
            // Deleting the old links and writing the new ones are one unit: a document that fails
            // keeps the links it had, and those committed before it stay.
            db::Transaction t(SpazioLavoro);
            const QString file = QFileInfo(doc.path).fileName().trimmed();
            const QString citato =
                file.isEmpty() ? QString() : QLatin1Char('"') + file + QLatin1Char('"');
            // Only type "C" makes IndicizzaTesto write comment rows, so with "T" the comment read
            // below is indexed without its rows being added to Tcommenti a second time.
            const QString tipoT = QStringLiteral("T");
            // Only this first call deletes the document's links; with `true` in a later one the
            // title's words would be lost. It must run for an empty title too, since the deletion
            // comes before the test for empty text.
            ok = IndicizzaTesto(doc.codice, doc.titolo, tipoT, true, false);
            // The file name is linked whatever the catalogue option, as the document's own
            // update links it; the catalogue names only with the option.
            const QString nomi = Generiche::IndicizzaChiavi
                                     ? doc.cartella + QLatin1Char(' ') + doc.tipo +
                                           QLatin1Char(' ') + doc.autore + QLatin1Char(' ') + citato
                                     : citato;
            ok = ok && IndicizzaTesto(doc.codice, nomi, tipoT, false, false);
            QString commento;
            // False from LeggiCommento leaves `ok` as it was, so a document without a comment is
            // still committed.
            if (ok && LeggiCommento(doc.codice, commento))
                ok = IndicizzaTesto(doc.codice, commento, tipoT, false, false);
            if (ok)
                t.commit();
        } catch (const std::exception &e) {
            // Counted among the documents left out, which the user is told.
            qCInfo(lcDatabase) << "indexing document" << doc.codice << "again, error"
                               << db::errorInfo(e).number;
            // The commit itself may have thrown after `ok` was already true.
            ok = false;
        }
        ++(ok ? scritti : scartati);
        if (avanzamento &&
            !avanzamento(QStringLiteral("V"), scritti, scartati, int(documenti.size())))
            break;
    }
    // Told after a stop as well, with the tallies reached so far; the answer is not used.
    if (avanzamento)
        avanzamento(QStringLiteral("S"), scritti, scartati, int(documenti.size()));
}

bool AllineaProgressivi()
{
    if (!ArchivioLiberabile(kTitolo) || !chiedi({394, 390, 252, 560}))
        return false;
    // Declared before `uso` and so destroyed after it: unless an error has dropped it, the wait
    // cursor lasts until the archive is shared again.
    std::optional<ui::WaitCursor> attesa(std::in_place);
    UsoEsclusivo uso;
    if (!uso)
        return false;
    // `massimo` is the query for the highest code in use; a message number of 0 means that no text
    // of its own is shown for that letter.
    struct Contatore {
        const char *lettera;
        const char *massimo;
        int riuscito, fallito;
    };
    // The cast makes cdprop compare as a number; as text, "9" would come after "10".
    static const Contatore contatori[] = {
        {"C", "SELECT MAX(CAST(cdprop AS INTEGER)) FROM Tnomi WHERE tipo = 'F'", 145, 487},
        {"T", "SELECT MAX(tipodocumento) FROM Ttipodoc", 148, 489},
        {"A", "SELECT MAX(cdautore) FROM TAutori", 144, 486},
        {"D", "SELECT MAX(coddocumento) FROM Tdocumenti", 146, 485},
        {"S", "SELECT MAX(scartella) FROM TSottoCartella", 147, 488},
        {"F", "SELECT MAX(cdpercorso) FROM Tpercorsi", 0, 0},
        {"P", "SELECT MAX(codParola) FROM Tparole", 0, 0},
        {"V", "SELECT MAX(cdunita) FROM Tdevice", 0, 0},
    };
    bool tutti = true;
    for (const Contatore &c : contatori) {
        const QString lettera = QString::fromLatin1(c.lettera);
        try {
            db::Transaction t(SpazioLavoro);
            // Gives a null value both when there is no row and when the row holds null. MAX over
            // an empty table is the second case, a letter missing from tprogressivi the first.
            auto valore = [](const QString &sql, const QVariantList &p) {
                db::Recordset rs = DbArchivio.OpenRecordset(sql, p, db::dbOpenSnapshot);
                return rs.EOF_() ? QVariant() : rs.value(0);
            };
            const QVariant massimo = valore(QString::fromLatin1(c.massimo), {});
            // No code is in use, so the counter stays as it is; the transaction ends with nothing
            // written.
            if (massimo.isNull())
                continue;
            const QVariant attuale = valore(
                QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = ?"), {lettera});
            const qint64 alto = massimo.toLongLong();
            // A counter is raised but not lowered. With 57 the highest code, a counter at 57 or 60
            // is left alone, while one at 40 becomes 57 and the next code is 58.
            if (!attuale.isNull() && attuale.toLongLong() >= alto)
                continue;
            // The counter keeps the last code handed out: the next one is the highest plus one.
            DbArchivio.Execute(attuale.isNull()
                                   ? QStringLiteral("INSERT INTO tprogressivi (progressivo, tipo) "
                                                    "VALUES (?, ?)")
                                   : QStringLiteral("UPDATE tprogressivi SET progressivo = ? "
                                                    "WHERE tipo = ?"),
                               {alto, lettera}, db::dbFailOnError);
            t.commit();
            if (c.riuscito)
                Chiedi(testo(c.riuscito), ui::vbExclamation, kTitolo);
        } catch (const std::exception &e) {
            // The loop goes on with the next letter; counters already committed keep their new
            // values.
            tutti = false;
            attesa.reset();
            MostraErrore((c.fallito ? testo(c.fallito) + QStringLiteral("\r\n") : QString()) +
                             db::errorInfo(e).description,
                         db::errorInfo(e).number, ui::vbExclamation, kTitolo);
        }
    }
    return tutti;
}

} // namespace MainDb
