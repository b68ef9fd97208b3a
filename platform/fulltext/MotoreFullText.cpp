/*
 * Keeps a Xapian index in which an entry's number is the document's code, and answers queries and
 * pages of the word list from it. Indexing extracts a file's text on the calling thread and hands
 * it to one background task; settle must collect that task before the writer is used again.
 * Catalog rows gather beside the open transaction and are flushed after its commit. A query
 * collects the matching codes first and, where the index cannot count the hits itself, reads the
 * counts in runs as the walk reaches them. While a writer is open, readHandle gives it to the
 * reading methods, so they see uncommitted changes.
 */
#include "platform/fulltext/MotoreFullText.h"

#include "platform/fulltext/DbCatalog.h"
#include "platform/fulltext/TextExtractor.h"
#include "platform/fulltext/Tokenizer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThreadPool>

#include <xapian.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <future>
#include <latch>
#include <limits>
#include <thread>

namespace velmora::fulltext
{

namespace
{

// Values kept with every entry.
constexpr Xapian::valueno SlotPath = 0;
// The slot numbers are part of the stored index: changing one would make rowOf and the rebuild
// misread entries already written.
constexpr Xapian::valueno SlotSize = 1;
constexpr Xapian::valueno SlotTime = 2;

// The word list remembers one word in this many, so that termsBefore can start close to its goal
// instead of walking from the first word.
constexpr int CheckpointStep = 64;

const char FormatKey[] = "velmora-fulltext-format";
const char FormatVersion[] = "1";

QString errorText(const Xapian::Error &e)
{
    return QString::fromStdString(e.get_type()) + QStringLiteral(": ") +
           QString::fromStdString(e.get_msg());
}

std::string utf8(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// The document code of an indexing key: decimal digits, 1 to 2^31 - 1.
std::optional<qint32> codeOfKey(const QString &key)
{
    const QString k = key.trimmed();
    if (k.isEmpty()) {
        return std::nullopt;
    }
    // toLongLong would also take a sign, so only digits may pass: "+5" gives no code, while "007"
    // gives 7.
    for (QChar c : k) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong v = k.toLongLong(&ok);
    // A number too long for 64 bits clears ok; 2147483648 parses but is one above the range.
    if (!ok || v < 1 || v > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return qint32(v);
}

// Makes the catalog row from what the entry itself holds, so that indexing and the rebuild arrive
// at the same row. Both codes are the entry's number.
FullTextRow rowOf(Xapian::docid id, const Xapian::Document &doc)
{
    FullTextRow row;
    row.codfulltext = qint32(id);
    row.coddocumento = qint32(id);
    // The column has 32 bits: a file of 3221225472 bytes is recorded as 2147483647.
    row.uusize =
        qint32(std::min<qlonglong>(QString::fromStdString(doc.get_value(SlotSize)).toLongLong(),
                                   std::numeric_limits<qint32>::max()));
    // The table keeps times to the second.
    const QDateTime modified =
        QDateTime::fromString(QString::fromStdString(doc.get_value(SlotTime)), Qt::ISODateWithMs);
    // The milliseconds are dropped here, so 12:00:00.750 becomes 12:00:00. A value that does not
    // parse leaves the time invalid, and DbCatalog then stores the current time instead.
    row.uupdate = modified.isValid()
                      ? QDateTime::fromSecsSinceEpoch(modified.toSecsSinceEpoch()).toLocalTime()
                      : QDateTime();
    return row;
}

// Builds the entry of a file's text.
// What an entry keeps of its file.
struct FileFacts {
    QString path;
    qint64 size = 0;
    QDateTime modified;

    static FileFacts of(const QString &file)
    {
        // The path is made absolute because the rebuild opens the file again by it, perhaps with
        // another working folder.
        const QFileInfo info(file);
        return {info.absoluteFilePath(), info.size(), info.lastModified()};
    }
};

// Gives each word a posting at its number in the text plus PositionBase, and stores the three
// values that rowOf and the rebuild read back.
Xapian::Document documentOf(const QString &text, const FileFacts &file)
{
    Xapian::Document doc;
    QHash<QString, std::string> terms; // a word seen before needs no second folding
    forEachWord(text, [&](qint64 number, QStringView word, WordSpan) {
        const QString key = word.toString();
        auto it = terms.constFind(key);
        if (it == terms.constEnd()) {
            // Past 200000 different words the cache starts afresh, which bounds its memory and
            // costs no more than folding some words again.
            if (terms.size() > 200000) {
                terms.clear();
            }
            it = terms.insert(key, termOf(foldWord(word)));
        }
        // A word that folds to nothing gets no posting, but the words after it keep their numbers,
        // so distances between words stay those of the text.
        if (!it->empty()) {
            doc.add_posting(*it, Xapian::termpos(number) + PositionBase);
        }
    });
    doc.add_value(SlotPath, utf8(file.path));
    doc.add_value(SlotSize, std::to_string(file.size));
    // Written in UTC so that the text names its zone, and rowOf gets the same moment back whatever
    // the local zone is by then.
    doc.add_value(SlotTime, utf8(file.modified.toUTC().toString(Qt::ISODateWithMs)));
    return doc;
}

// Every document code from `first` to `last`: the part of the index one reader matches.
class CodeRange : public Xapian::PostingSource
{
public:
    CodeRange(Xapian::docid first, Xapian::docid last) : first_(first), last_(last) {}
    CodeRange *clone() const override { return new CodeRange(first_, last_); }
    void init(const Xapian::Database &) override
    {
        // No document has number 0, so it marks the place before the first code; next moves from
        // there to first_.
        at_ = 0;
        // The range may be empty, with last_ below first_; the test keeps the unsigned subtraction
        // from wrapping round.
        const Xapian::doccount n = last_ >= first_ ? last_ - first_ + 1 : 0;
        set_maxweight(0);
        // The range counts numbers, not entries: 1 to 100 offers 100 codes even when 10 of them
        // are indexed. So n is the upper bound and the lower one is 0.
        termfreq_min = 0;
        termfreq_est = n;
        termfreq_max = n;
    }
    Xapian::doccount get_termfreq_min() const override { return termfreq_min; }
    Xapian::doccount get_termfreq_est() const override { return termfreq_est; }
    Xapian::doccount get_termfreq_max() const override { return termfreq_max; }
    // Steps through each number, whether or not an entry has it; the query this source filters
    // supplies the entries that exist.
    void next(double) override { at_ = at_ == 0 ? first_ : at_ + 1; }
    void skip_to(Xapian::docid did, double) override
    {
        // Never back: a code at or before the current one leaves it where it is.
        at_ = std::max({at_, did, first_});
    }
    bool at_end() const override { return at_ > last_; }
    Xapian::docid get_docid() const override { return at_; }

private:
    Xapian::docid first_, last_;
    Xapian::docid at_ = 0;
    Xapian::doccount termfreq_min = 0, termfreq_est = 0, termfreq_max = 0;
};

// Runs work(0) ... work(parts - 1) at once: the first part on the calling thread, the others on
// threads kept for the engines' readers. The threads outlive a query, so a query does not pay
// for starting and ending threads (which, with many cores and a busy machine, cost more than the
// reading they share). The first exception of a part is thrown once every part has ended.
void runParts(size_t parts, const std::function<void(size_t)> &work)
{
    // Static, so the engines of the process share one pool, with at most one thread per processor.
    static QThreadPool &pool = []() -> QThreadPool & {
        static QThreadPool threads;
        threads.setMaxThreadCount(int(std::max(1u, std::thread::hardware_concurrency())));
        return threads;
    }();
    if (parts == 0) {
        return;
    }
    // One slot per part: the threads write to different elements and need no lock.
    std::vector<std::exception_ptr> failed(parts);
    // Counts the parts given to the pool; part 0 runs on this thread and is not among them.
    std::latch done(std::ptrdiff_t(parts - 1));
    for (size_t k = 1; k < parts; ++k) {
        pool.start([&, k] {
            // The count must go down even when the part throws, or the wait below would not end.
            try {
                work(k);
            } catch (...) {
                failed[k] = std::current_exception();
            }
            done.count_down();
        });
    }
    try {
        work(0);
    } catch (...) {
        // Held back too: the other parts still use work, failed and done by reference, so this
        // frame must not be left before they end.
        failed[0] = std::current_exception();
    }
    done.wait();
    // The parts are looked through by number: when 1 and 3 both fail, the caller gets the
    // exception of part 1.
    for (const std::exception_ptr &e : failed) {
        if (e) {
            std::rethrow_exception(e);
        }
    }
}

} // namespace

MotoreFullText::MotoreFullText() = default;

MotoreFullText::~MotoreFullText()
{
    // Waits for a document still being written, then drops whatever is not committed.
    Rilascia();
}

// Returns false so that a caller can record the reason and give up in one statement.
bool MotoreFullText::fail(const QString &text)
{
    message_ = text;
    return false;
}

// An empty path stands for the current index or, when there is none yet, for the catalog's.
QString MotoreFullText::resolvePath(const QString &path) const
{
    QString p = path.trimmed();
    if (p.isEmpty() && !path_.isEmpty()) {
        return path_;
    }
    if (p.isEmpty() && catalog_) {
        p = catalog_->indexPath();
    }
    // openReader and openWriter compare the result with path_, so "/a/idx//" must come out as
    // "/a/idx". A lone "/" stays.
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')))) {
        p.chop(1);
    }
    return p;
}

void MotoreFullText::Collega(db::Database archivio, db::Database, db::Workspace spazioLavoro)
{
    Collega(std::make_shared<DbCatalog>(std::move(archivio), std::move(spazioLavoro)));
}

void MotoreFullText::Collega(std::shared_ptr<FullTextCatalog> catalog)
{
    catalog_ = std::move(catalog);
    // A path already in use is kept; the catalog names the index when none has been named yet.
    if (path_.isEmpty() && catalog_) {
        path_ = resolvePath(catalog_->indexPath());
    }
}

// ---- handles ------------------------------------------------------------------------------

bool MotoreFullText::openReader(const QString &path)
{
    const QString p = resolvePath(path);
    if (p.isEmpty()) {
        return fail(QStringLiteral("No full-text index is named."));
    }
    // Reopening moves the same reader to the latest commit. If that fails, the reader is dropped
    // and the index is opened anew below.
    if (reader_ && p == path_) {
        try {
            reader_->reopen();
            return true;
        } catch (const Xapian::Error &) {
            reader_.reset();
        }
    }
    reader_.reset();
    try {
        reader_.emplace(utf8(p));
        // Set after the open has succeeded, so a failed open leaves the current index's name as it
        // was.
        path_ = p;
        return true;
    } catch (const Xapian::Error &e) {
        reader_.reset();
        return fail(QStringLiteral("The full-text index cannot be opened: ") + errorText(e));
    }
}

bool MotoreFullText::openWriter(const QString &path)
{
    const QString p = resolvePath(path);
    // There is one writer at a time: asking for the same index keeps it with its pending work,
    // asking for another commits and closes it first.
    if (writer_) {
        if (p == path_) {
            return true;
        }
        closeWriter(true);
    }
    if (p.isEmpty()) {
        return fail(QStringLiteral("No full-text index is named."));
    }
    try {
        // DB_OPEN takes an existing index and does not create one; that is left to CreaIndice.
        writer_.emplace(utf8(p), Xapian::DB_OPEN);
        path_ = p;
        return true;
    } catch (const Xapian::DatabaseLockError &e) {
        // This handler stands before the general one because a lock error is also a Xapian::Error,
        // and the user should learn that another writer holds the index.
        writer_.reset();
        return fail(QStringLiteral("The full-text index is in use by another writer: ") +
                    errorText(e));
    } catch (const Xapian::Error &e) {
        writer_.reset();
        return fail(QStringLiteral("The full-text index cannot be opened for writing: ") +
                    errorText(e));
    }
}

// Gives the database to read from, or null with the reason in message_. With `refresh` the reader
// moves to the latest commit; without it the reader stays where it is, so the steps of one query
// see one state.
Xapian::Database *MotoreFullText::readHandle(bool refresh)
{
    if (writer_) {
        // The background task may be using the writer, so it must end before anyone reads through
        // it; its document is then visible too.
        settle();
        return &*writer_;
    }
    if (reader_ && !refresh) {
        return &*reader_;
    }
    if (openReader(path_)) {
        return &*reader_;
    }
    return nullptr;
}

void MotoreFullText::beginTransaction()
{
    // Does nothing inside an open transaction, so callers can ask before each change.
    if (!inTransaction_) {
        // A flushed transaction: its commit puts the changes on the disk, so the catalog rows
        // written afterwards describe entries that are kept.
        writer_->begin_transaction(true);
        inTransaction_ = true;
        pendingText_ = 0;
    }
}

void MotoreFullText::flushCatalog()
{
    // Without a catalog the lists are emptied all the same, or they would grow with each commit.
    if (!catalog_ || (pendingRows_.isEmpty() && pendingRemovals_.isEmpty())) {
        pendingRows_.clear();
        pendingRemovals_.clear();
        return;
    }
    try {
        if (!pendingRemovals_.isEmpty()) {
            catalog_->remove(pendingRemovals_);
        }
        if (!pendingRows_.isEmpty()) {
            catalog_->put(pendingRows_);
        }
    } catch (const std::exception &e) {
        // The index is committed by now and cannot go back, so the failure is told through
        // message_ and does not turn the commit's result to false. A rebuild writes the whole
        // table again from the index.
        message_ = QStringLiteral("The table of indexed documents cannot be updated: ") +
                   QString::fromUtf8(e.what());
    }
    pendingRows_.clear();
    pendingRemovals_.clear();
}

// Collects the handed document, commits the index and then brings the table up to date. The table
// comes last so that it gains no row for an entry the index failed to keep.
bool MotoreFullText::commitTransaction()
{
    if (!writer_) {
        return true;
    }
    // settle may itself call this method when enough text is pending. That ends after one step:
    // the task has been collected, so the inner settle returns true at once.
    const bool handedIn = settle();
    // Kept aside because the commit and the catalog may put their own text in message_.
    const QString handedError = handedIn ? QString() : message_;
    if (!writer_) {
        return handedIn;
    }
    try {
        if (inTransaction_) {
            inTransaction_ = false;
            writer_->commit_transaction();
        } else {
            writer_->commit();
        }
    } catch (const Xapian::Error &e) {
        inTransaction_ = false;
        // These changes did not reach the index, so their rows must not reach the table with a
        // later commit.
        pendingRows_.clear();
        pendingRemovals_.clear();
        pendingText_ = 0;
        return fail(QStringLiteral("The full-text index cannot be written: ") + errorText(e));
    }
    pendingText_ = 0;
    flushCatalog();
    // A handed document that failed does not hold back the others: they are committed first, then
    // its error is reported.
    if (!handedIn) {
        return fail(handedError);
    }
    return true;
}

void MotoreFullText::cancelTransaction()
{
    // The task works on writer_ from its own thread, so it must have ended before the cancel and
    // the close that follows.
    if (handed_.valid()) {
        handed_.get(); // dropped with the rest
    }
    if (writer_ && inTransaction_) {
        try {
            writer_->cancel_transaction();
        } catch (const Xapian::Error &) {
            // The writer is closed next: a cancel that fails leaves the last commit as it is.
        }
    }
    inTransaction_ = false;
    pendingRows_.clear();
    pendingRemovals_.clear();
    pendingText_ = 0;
}

// Closes the writer and ends the writing session. The result of the commit is not returned here,
// so callers that need it call commitTransaction first and pass its result as `commit`: true finds
// little left to write, false drops the rest.
void MotoreFullText::closeWriter(bool commit)
{
    if (!writer_) {
        return;
    }
    if (commit) {
        commitTransaction();
    } else {
        cancelTransaction();
    }
    try {
        writer_->close();
    } catch (const Xapian::Error &) {
        // The index keeps its last commit whatever the close says; the writer goes.
    }
    writer_.reset();
    writingSession_ = false;
    // A reader opened before the writing still stands at the older state; it moves to the last
    // commit or goes.
    if (reader_) {
        try {
            reader_->reopen();
        } catch (const Xapian::Error &) {
            reader_.reset();
        }
    }
}

bool MotoreFullText::entryExists(Xapian::docid id)
{
    Xapian::Database *db = readHandle(true);
    if (db == nullptr || id == 0) {
        return false;
    }
    try {
        // The empty term's list holds each entry's number. skip_to lands on the first number not
        // below id, so equality must be tested: with entries 3 and 8, asking for 5 lands on 8.
        Xapian::PostingIterator it = db->postlist_begin(std::string());
        it.skip_to(id);
        return it != db->postlist_end(std::string()) && *it == id;
    } catch (const Xapian::Error &e) {
        message_ = errorText(e);
        return false;
    }
}

// ---- attach, open, close -------------------------------------------------------------------

bool MotoreFullText::Disponibile()
{
    const QString p = resolvePath(path_);
    if (p.isEmpty()) {
        return fail(QStringLiteral("No full-text index is named."));
    }
    // With our own writer open the index is available to us, although locked() below would report
    // the lock we hold ourselves.
    if (writer_) {
        return true;
    }
    try {
        Xapian::Database db(utf8(p));
        if (db.locked()) {
            return fail(QStringLiteral("The full-text index is in use by another writer."));
        }
        return true;
    } catch (const Xapian::Error &e) {
        return fail(QStringLiteral("The full-text index cannot be opened: ") + errorText(e));
    }
}

bool MotoreFullText::CreaIndice(const QString &path)
{
    // resolvePath is not used here: it would turn an empty path into the current index, and
    // creating would then overwrite that.
    QString p = path.trimmed();
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    if (p.isEmpty()) {
        return fail(QStringLiteral("No full-text index is named."));
    }
    const QFileInfo info(p);
    if (!info.dir().exists()) {
        return fail(QStringLiteral("The folder of the full-text index does not exist: ") +
                    info.absolutePath());
    }
    // Our own writer would hold the lock that creating needs, and its pending work belongs to the
    // index being replaced, so it is dropped without a commit.
    if (p == path_) {
        closeWriter(false);
        reader_.reset();
    }
    // A plain file of that name (an index of another kind) makes room for the new index.
    if (info.exists() && !info.isDir() && !QFile::remove(p)) {
        return fail(
            QStringLiteral("The file in the way of the full-text index cannot be removed: ") + p);
    }
    try {
        // An index already there is replaced by an empty one.
        Xapian::WritableDatabase db(utf8(p), Xapian::DB_CREATE_OR_OVERWRITE);
        db.set_metadata(FormatKey, FormatVersion);
        db.commit();
        db.close();
        // path_ is not set here: the new index becomes the current one when a reader or writer
        // opens it by name.
        return true;
    } catch (const Xapian::DatabaseLockError &e) {
        return fail(QStringLiteral("The full-text index is in use by another writer: ") +
                    errorText(e));
    } catch (const Xapian::Error &e) {
        return fail(QStringLiteral("The full-text index cannot be created: ") + errorText(e));
    }
}

bool MotoreFullText::ApriIndice(const QString &path, bool)
{
    return openReader(path);
}

bool MotoreFullText::ChiudiIndice()
{
    helpers_.clear();
    bool ok = true;
    // A writer left open by removals is committed and closed. One begun by IniziaScrittura stays
    // open until FineScrittura.
    if (writer_ && !writingSession_) {
        ok = commitTransaction();
        closeWriter(true);
    }
    reader_.reset();
    return ok;
}

int MotoreFullText::IniziaScrittura(const QString &path, bool soloLettura)
{
    // Success is -1 and failure 0. Read-only access opens just a reader and begins no writing
    // session.
    if (soloLettura) {
        return openReader(path) ? -1 : 0;
    }
    if (!openWriter(path)) {
        return 0;
    }
    // Tells the removals and ChiudiIndice to leave the writer open, so the whole session shares
    // it.
    writingSession_ = true;
    return -1;
}

bool MotoreFullText::FineScrittura(int)
{
    // Without a writer there is nothing to end, which counts as success.
    if (!writer_) {
        return true;
    }
    const bool ok = commitTransaction();
    closeWriter(ok);
    return ok;
}

// Puts the engine back to rest: pending changes are dropped, and the query, the word list and its
// callback go. path_ and catalog_ stay, so the same index can be used again without attaching it
// anew.
void MotoreFullText::Rilascia()
{
    closeWriter(false);
    reader_.reset();
    helpers_.clear();
    removalMode_ = false;
    query_.reset();
    hits_.clear();
    hitCounts_.clear();
    checked_ = 0;
    at_ = -1;
    queryRan_ = false;
    RilasciaElencoParole();
    fill_ = nullptr;
}

// ---- documents ------------------------------------------------------------------------------

int MotoreFullText::CercaDocumento(qint32 codice, qint32 &entry, QString &percorso,
                                   QString &messaggio)
{
    // Gives 0 for no entry, 1 for an entry when a path is given, and 2 for an entry without a path
    // or for a protected file. A protected file gives 2 whether it is indexed or not, and `entry`
    // tells which.
    messaggio.clear();
    entry = 0;
    // The sign is tested before the cast, because a negative code would become a large unsigned
    // number.
    const bool indexed = codice > 0 && entryExists(Xapian::docid(codice));
    if (indexed) {
        entry = codice;
    }
    if (!percorso.trimmed().isEmpty() && isProtectedFile(percorso)) {
        messaggio = QStringLiteral("The file is compressed or encrypted and cannot be indexed: ") +
                    percorso;
        message_ = messaggio;
        return 2;
    }
    if (!indexed) {
        return 0;
    }
    return percorso.trimmed().isEmpty() ? 2 : 1;
}

int MotoreFullText::IndicizzaFile(const QString &percorso, const QString &chiave,
                                  QString &messaggio, int &stato, bool &fermo)
{
    // Returns -1 once the document is handed to the background task and 0 otherwise. `stato` is
    // then 1 for a document handed over, 2 for a protected file and 0 for the rest; `fermo` tells
    // the caller to end the batch.
    messaggio.clear();
    stato = 0;
    fermo = false;
    if (!writer_) {
        messaggio = QStringLiteral("The full-text index is not open for writing.");
        message_ = messaggio;
        return 0;
    }
    const std::optional<qint32> code = codeOfKey(chiave);
    if (!code) {
        messaggio = QStringLiteral("The document key is not a document code: ") + chiave;
        message_ = messaggio;
        return 0;
    }
    if (stop_) {
        fermo = true;
        return 0;
    }
    // The text is read here while the previous document may still be going into the index, which
    // is what the two overlap for. A stop request is looked at during the reading as well.
    Extraction ex = extractText(percorso, [this] { return stop_.load(); });
    if (ex.stopped) {
        fermo = true;
        return 0;
    }
    if (ex.kind == FileKind::Protected) {
        stato = 2;
        messaggio = QStringLiteral("The file is compressed or encrypted and cannot be indexed: ") +
                    percorso;
        message_ = messaggio;
        return 0;
    }
    if (!ex.ok) {
        messaggio = ex.message;
        message_ = messaggio;
        return 0;
    }
    // The document handed over before this one must be in before the writer takes another.
    if (!settle()) {
        messaggio = message_ + QStringLiteral(" The documents of the last batch were not indexed.");
        fermo = true;
        return 0;
    }
    try {
        // Asked for after the settle, which may have committed and so ended the transaction that
        // was open.
        beginTransaction();
    } catch (const Xapian::Error &e) {
        messaggio =
            QStringLiteral("The file cannot be added to the full-text index: ") + errorText(e);
        message_ = messaggio;
        fermo = true;
        return 0;
    }
    // A document removed and indexed again in one transaction must stand among the rows alone.
    pendingRemovals_.removeAll(*code);
    // The words go into the index while the caller reads the next file; a failure there is
    // told by the next call (or by FineScrittura), and stops the batch.
    const FileFacts facts = FileFacts::of(percorso);
    const Xapian::docid id = Xapian::docid(*code);
    // The text is moved and the facts are copied because this call returns before the task ends.
    // Until settle or cancelTransaction has waited for it, the task has writer_ to itself.
    handed_ =
        std::async(std::launch::async, [this, text = std::move(ex.text), facts, id]() -> Handed {
            Handed h;
            // Errors travel as text in the result, so whoever collects it does not have to catch
            // them.
            try {
                const Xapian::Document doc = documentOf(text, facts);
                // Adds the entry or replaces the one with this number, so indexing a document
                // again needs no search or removal first.
                writer_->replace_document(id, doc);
                h.row = rowOf(id, doc);
                h.text = text.size();
            } catch (const Xapian::Error &e) {
                h.error = QStringLiteral("The file cannot be added to the "
                                         "full-text index: ") +
                          errorText(e);
            } catch (const std::exception &e) {
                h.error = QStringLiteral("The file cannot be added to the "
                                         "full-text index: ") +
                          QString::fromUtf8(e.what());
            }
            return h;
        });
    // Handed over, not yet committed: a later failure comes from the call that settles.
    stato = 1;
    messaggio = ex.message;
    return -1;
}

bool MotoreFullText::settle()
{
    if (!handed_.valid()) {
        return true;
    }
    // Waits for the task and leaves handed_ empty, so settling twice does no harm.
    Handed h = handed_.get();
    if (!h.error.isEmpty()) {
        return fail(h.error);
    }
    // A document indexed twice before a commit keeps its latest row.
    pendingRows_.removeIf(
        [&](const FullTextRow &r) { return r.coddocumento == h.row.coddocumento; });
    pendingRows_.append(h.row);
    pendingText_ += h.text;
    // Committing each time enough text has gathered bounds what one transaction holds, and what a
    // failure can lose.
    if (pendingText_ >= commitThreshold_) {
        return commitTransaction();
    }
    return true;
}

// Opens the writer itself when there is none. A removal on its own is committed and closed at
// once, while in removal mode or in a writing session it waits for the common commit.
bool MotoreFullText::RimuoviDocumento(qint32 entry)
{
    if (entry <= 0) {
        return fail(QStringLiteral("No entry of the full-text index has that number."));
    }
    if (!writer_ && !openWriter(path_)) {
        return false;
    }
    // The document to remove may be the one just handed over: it must be in the index, and its row
    // in pendingRows_, to be found below.
    settle();
    try {
        if (!entryExists(Xapian::docid(entry))) {
            if (!writingSession_ && !removalMode_) {
                closeWriter(true);
            }
            return fail(QStringLiteral("No entry of the full-text index has that number."));
        }
        beginTransaction();
        writer_->delete_document(Xapian::docid(entry));
        // flushCatalog removes first and stores afterwards, so a pending row left here would come
        // back for an entry that is gone.
        pendingRows_.removeIf([&](const FullTextRow &r) { return r.coddocumento == entry; });
        pendingRemovals_.append(entry);
    } catch (const Xapian::Error &e) {
        return fail(QStringLiteral("The entry cannot be removed from the full-text index: ") +
                    errorText(e));
    }
    if (removalMode_ || writingSession_) {
        return true;
    }
    const bool ok = commitTransaction();
    closeWriter(ok);
    return ok;
}

void MotoreFullText::ImpostaModo(bool rimozioni)
{
    // Leaving the mode commits the removals gathered so far; entering it commits nothing.
    if (!rimozioni && removalMode_) {
        ApplicaRimozioni();
    }
    removalMode_ = rimozioni;
}

bool MotoreFullText::ApplicaRimozioni()
{
    if (!writer_) {
        return true;
    }
    // On a failed commit the writer is closed without another try. During a writing session it
    // stays open either way.
    const bool ok = commitTransaction();
    if (!writingSession_) {
        closeWriter(ok);
    }
    return ok;
}

// Reads each entry's file again and replaces its words, then writes the whole table from the
// index. Returns false when it was stopped or something failed; what was committed up to then
// stays.
bool MotoreFullText::RicostruisciIndice()
{
    // A writer that was already open belongs to the caller and is left open without compacting;
    // one opened here is closed at the end.
    const bool ownSession = !writer_;
    if (ownSession && !openWriter(path_)) {
        return false;
    }
    if (!settle()) {
        return false;
    }
    bool complete = true;
    try {
        // The numbers are gathered first, so the walk over the index is finished before its
        // entries are replaced and committed.
        std::vector<Xapian::docid> ids;
        for (auto it = writer_->postlist_begin(std::string());
             it != writer_->postlist_end(std::string()); ++it) {
            ids.push_back(*it);
        }
        progress_ = BatchProgress{qint32(ids.size()), 0, QString(), true};
        notify();
        qint32 position = 0;
        for (Xapian::docid id : ids) {
            // A stop ends the loop but not the method: the entries done so far are still committed
            // and the table is still written.
            if (stop_) {
                complete = false;
                break;
            }
            progress_.position = ++position;
            const Xapian::Document old = writer_->get_document(id);
            const QString path = QString::fromStdString(old.get_value(SlotPath));
            progress_.file = path;
            notify();
            const QFileInfo info(path);
            if (path.isEmpty() || !info.isFile()) {
                continue; // the file is not reachable now: the entry keeps its words
            }
            const Extraction ex = extractText(path, [this] { return stop_.load(); });
            if (ex.stopped) {
                complete = false;
                break;
            }
            // A file whose text cannot be read now keeps its old words too, and the rebuild still
            // counts as complete.
            if (!ex.ok) {
                continue;
            }
            // Needed on each round, because the commit below ends the transaction whenever enough
            // text has gathered.
            beginTransaction();
            writer_->replace_document(id, documentOf(ex.text, FileFacts::of(path)));
            pendingText_ += ex.text.size();
            if (pendingText_ >= commitThreshold_ && !commitTransaction()) {
                complete = false;
                break;
            }
        }
        if (!commitTransaction()) {
            complete = false;
        }
        // TfullText: exactly one row per entry.
        QList<FullTextRow> rows;
        // Read from the index and not from the loop above, so entries that were passed over get
        // their row too, and rows without an entry disappear.
        for (auto it = writer_->postlist_begin(std::string());
             it != writer_->postlist_end(std::string()); ++it) {
            rows.append(rowOf(*it, writer_->get_document(*it)));
        }
        if (catalog_) {
            catalog_->replaceAll(rows);
        }
    } catch (const Xapian::Error &e) {
        cancelTransaction();
        complete = fail(QStringLiteral("The full-text index cannot be rebuilt: ") + errorText(e));
    } catch (const std::exception &e) {
        complete = fail(QStringLiteral("The table of indexed documents cannot be updated: ") +
                        QString::fromUtf8(e.what()));
    }
    progress_.adding = false;
    notify();
    if (ownSession) {
        // The rebuild wrote every entry anew: the index is compacted while the lock is still held.
        if (complete && writer_) {
            // The result of the compacting does not change `complete`: without it the index is
            // larger but holds the same entries. On success the writer is already closed, and the
            // closeWriter below returns at once.
            compactHeld();
        }
        closeWriter(true);
    }
    return complete;
}

namespace
{

// Flushes a file or a folder to the disk; false when it cannot.
bool syncPath(const QString &path, bool folder)
{
    // A folder is opened read-only as well; flushing it makes the names in it, and so a rename,
    // last on the disk.
    const int fd =
        ::open(QFile::encodeName(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool MotoreFullText::CompattaIndice()
{
    // Compacting closes the writer, which a running session still needs.
    if (writingSession_) {
        return fail(QStringLiteral("The full-text index cannot be compacted while it is written."));
    }
    if (!writer_ && !openWriter(path_)) {
        return false;
    }
    // The copy is made from the index on the disk, so pending changes must be committed before it.
    const bool ok = commitTransaction() && compactHeld();
    closeWriter(true);
    return ok;
}

// Writes a compacted copy beside the index, checks it, flushes it to the disk and swaps the two
// folders. The caller holds writer_ open with all changes committed; its lock keeps other writers
// out between copy and swap. A failure before the swap removes the copy and leaves the index
// untouched.
bool MotoreFullText::compactHeld()
{
    const QString compacted = path_ + QStringLiteral(".compact");
    // A folder left by a run that was cut short.
    QDir(compacted).removeRecursively();
    try {
        {
            Xapian::Database source(utf8(path_));
            // Entries must keep their numbers, which are the document codes; renumbering would tie
            // them to other documents.
            source.compact(utf8(compacted), Xapian::DBCOMPACT_NO_RENUMBER);
            const Xapian::Database made(utf8(compacted));
            if (made.get_doccount() != source.get_doccount() ||
                made.get_lastdocid() != source.get_lastdocid()) {
                throw Xapian::DatabaseError("the compacted index does not hold every entry");
            }
        }
        // The files are flushed before the swap, so that after a power failure the index's name
        // does not lead to files that were not fully written.
        QDirIterator files(compacted, QDir::Files);
        while (files.hasNext()) {
            if (!syncPath(files.next(), false)) {
                throw Xapian::DatabaseError("the compacted index cannot be written to the disk");
            }
        }
        if (!syncPath(compacted, true) ||
            ::renameat2(AT_FDCWD, QFile::encodeName(compacted).constData(), AT_FDCWD,
                        QFile::encodeName(path_).constData(), RENAME_EXCHANGE) != 0) {
            throw Xapian::DatabaseError("the compacted index cannot take the old one's place");
        }
        // The swap is done by now, so the result of this last flush is not tested.
        syncPath(QFileInfo(path_).absolutePath(), true);
    } catch (const Xapian::Error &e) {
        QDir(compacted).removeRecursively();
        return fail(QStringLiteral("The full-text index cannot be compacted: ") + errorText(e));
    }
    // The old index now lies in the other folder; the writer and readers held its files.
    closeWriter(false);
    // The next read must open the folder by name again to reach the new files.
    reader_.reset();
    QDir(compacted).removeRecursively();
    return true;
}

// ---- queries --------------------------------------------------------------------------------

bool MotoreFullText::EseguiQuery(const QString &criterio)
{
    // The old result goes before anything can fail, so a criterion that does not parse leaves no
    // hits. at_ stays at -1 until PrimoRisultato is called.
    query_.reset();
    hits_.clear();
    hitCounts_.clear();
    checked_ = 0;
    needsCheck_ = false;
    matchRevision_ = 0;
    at_ = -1;
    queryRan_ = true;
    const ParsedQuery parsed = parseCriterion(criterio);
    if (!parsed.root) {
        return fail(parsed.error);
    }
    Xapian::Database *db = readHandle(true);
    if (db == nullptr) {
        return false;
    }
    // The helper readers may stand at an older commit; readersFor brings them forward once for
    // this query.
    helpersStale_ = true;
    try {
        bool needsCheck = false;
        // Converted here just to learn needsCheck; match builds the queries that are run.
        toXapianQuery(*parsed.root, &needsCheck);
        const bool weighted = !needsCheck && weightCountsHits(*parsed.root);
        // Without counts from the index, each document's positions are read to count its hits,
        // and a document the criterion does not match after all (the index found only its
        // words) is passed over.
        needsCheck_ = !weighted;
        // The documents in code order, each with its weight: with a weighted query its number of
        // hits. Matching by the words' positions takes long on a large index, so then the codes
        // are shared out in ranges among readers of their own, each matched on its own thread.
        auto match = [&](Xapian::Database &reader, Xapian::docid first, Xapian::docid last,
                         std::vector<std::pair<Xapian::docid, double>> &out) {
            Xapian::Enquire enquire(reader);
            // A query of its own on each thread: a query's parts are shared without locking.
            const Xapian::Query own = toXapianQuery(*parsed.root, nullptr);
            // One reader covering all codes needs no range filter.
            if (first == 1 && last == reader.get_lastdocid()) {
                enquire.set_query(own);
            } else {
                enquire.set_query(
                    Xapian::Query(Xapian::Query::OP_FILTER, own,
                                  Xapian::Query((new CodeRange(first, last))->release())));
            }
            if (weighted) {
                // Each document's weight is its number of hits.
                enquire.set_weighting_scheme(HitCountWeight());
            } else {
                // All weights are equal here, so the order by document number decides, and the
                // ranges joined in turn stay in code order.
                enquire.set_weighting_scheme(Xapian::BoolWeight());
            }
            enquire.set_docid_order(Xapian::Enquire::ASCENDING);
            // Asks for as many results as there are entries, so none is cut off, and for at least
            // one when the index is empty.
            const Xapian::MSet mset =
                enquire.get_mset(0, std::max<Xapian::doccount>(reader.get_doccount(), 1));
            out.reserve(mset.size());
            for (auto it = mset.begin(); it != mset.end(); ++it) {
                out.emplace_back(*it, it.get_weight());
            }
        };
        const Xapian::docid last = db->get_lastdocid();
        std::vector<Xapian::Database *> readers{db};
        // Sharing is for position matches on 2000 entries or more, and not while writing, because
        // the helpers cannot see the writer's uncommitted changes.
        if (!weighted && !writer_ && db->get_doccount() >= 2000) {
            readers = readersFor(db);
        }
        std::vector<std::vector<std::pair<Xapian::docid, double>>> found(readers.size());
        // With 10000 as the last code and 4 readers the width is 2501: the ranges are 1 to 2501,
        // 2502 to 5002, 5003 to 7503 and 7504 to 10000.
        const Xapian::docid width = last / Xapian::docid(readers.size()) + 1;
        auto range = [&](size_t k) {
            const Xapian::docid first = Xapian::docid(k) * width + 1;
            return std::make_pair(first, k + 1 == readers.size() ? last : first + width - 1);
        };
        runParts(readers.size(),
                 [&](size_t k) { match(*readers[k], range(k).first, range(k).second, found[k]); });
        // The state of the index every reader matched in, when they all saw the same one: the
        // count may trust the match only when it reads that state too (a writer's changes not
        // yet committed are no state of their own, so then it does not).
        matchRevision_ = readers[0]->get_revision();
        for (const Xapian::Database *r : readers) {
            if (r->get_revision() != matchRevision_) {
                matchRevision_ = 0;
            }
        }
        for (const auto &part : found) {
            for (const auto &[id, weight] : part) {
                hits_.push_back(id);
                // Adding 0.5 rounds the weight to the nearest count, so 2.9999 becomes 3. The -1
                // marks a document whose hits are not counted yet.
                hitCounts_.push_back(weighted ? qint32(std::min<double>(weight + 0.5, INT32_MAX))
                                              : -1);
            }
        }
        // A query whose hits are counted by the index needs no reading of positions; any other
        // reads them in runs, when the walk comes to its documents.
        checked_ = weighted ? hits_.size() : 0;
        query_ = parsed.root;
        // Cleared before nextHit, because that may read positions and record an error of its own.
        message_.clear();
        return nextHit(0) < qint64(hits_.size());
    } catch (const Xapian::Error &e) {
        query_.reset();
        hits_.clear();
        hitCounts_.clear();
        checked_ = 0;
        return fail(QStringLiteral("The full-text query failed: ") + errorText(e));
    }
}

// Counts the hits of the next run of documents. Callers arrive with `from` equal to checked_; as
// checked_ jumps to the end of the run, documents skipped in between would keep their -1.
void MotoreFullText::checkRun(size_t from)
{
    if (from < checked_ || from >= hits_.size()) {
        return;
    }
    // The runs grow fast, so a walk that stops early reads little and a long one (the search walks
    // every hit) waits on few runs.
    const size_t run = std::clamp<size_t>(checked_ * 8, 64, 16384);
    // The runs hold 64, 512, 4608 and then 16384 documents, ending at 64, 576, 5184 and 21568 when
    // there are that many hits.
    const size_t to = std::min(hits_.size(), from + run);
    checked_ = to;
    Xapian::Database *db = readHandle();
    if (db == nullptr || !query_) {
        // With nothing to read from, the run counts as not found, so the walk goes on instead of
        // asking for the same documents again.
        std::fill(hitCounts_.begin() + qsizetype(from), hitCounts_.begin() + qsizetype(to), 0);
        return;
    }
    // Each document's positions are looked up one by one, which waits on the disk's blocks: a
    // long run is shared out among readers of their own, each on its own thread, which take its
    // documents a few at a time (the documents differ widely in length, so equal shares would
    // leave threads waiting on the slowest). A short run is read here alone: waking the threads
    // would cost more than they share. A writer's changes are seen only through the writer, so
    // then the run is read here alone too.
    constexpr size_t Share = 32;
    std::vector<Xapian::Database *> readers{db};
    // Sharing starts at 256 documents, so the first run of 64 is read alone.
    if (!writer_ && to - from >= 8 * Share) {
        readers = readersFor(db);
    }
    std::vector<QString> errors(readers.size());
    std::atomic<size_t> next{from};
    auto evaluateSlice = [&](size_t k) {
        const bool matched =
            !writer_ && matchRevision_ != 0 && readers[k]->get_revision() == matchRevision_;
        for (;;) {
            // Each call takes the next 32 documents for itself, so no two threads write the same
            // counts and no lock is needed.
            const size_t begin = next.fetch_add(Share);
            if (begin >= to) {
                return;
            }
            const size_t end = std::min(to, begin + Share);
            try {
                countHits(*query_, *readers[k],
                          std::span<const Xapian::docid>(hits_.data() + begin, end - begin),
                          std::span<qint32>(hitCounts_.data() + begin, end - begin), matched);
                continue;
            } catch (const Xapian::Error &) {
                // Document by document, so that only one that cannot be read is lost.
            }
            for (size_t i = begin; i < end; ++i) {
                try {
                    hitCounts_[i] = qint32(std::min<size_t>(
                        evaluateDocument(*query_, *readers[k], hits_[i]).size(), INT32_MAX));
                } catch (const Xapian::Error &e) {
                    // A document that cannot be read counts as not found.
                    hitCounts_[i] = 0;
                    errors[k] = errorText(e);
                }
            }
        }
    };
    runParts(readers.size(), evaluateSlice);
    for (const QString &e : errors) {
        if (!e.isEmpty()) {
            message_ = e;
        }
    }
}

// Gives `main` followed by the helpers that could be opened. A helper that fails just makes the
// list shorter, so there is at least one reader.
std::vector<Xapian::Database *> MotoreFullText::readersFor(Xapian::Database *main)
{
    // Done once per query and not at each run, so the helpers stay at one state through the walk.
    // One that cannot be reopened is dropped here and opened anew below.
    if (helpersStale_) {
        for (std::unique_ptr<Xapian::Database> &h : helpers_) {
            try {
                if (h) {
                    h->reopen();
                }
            } catch (const Xapian::Error &) {
                h.reset();
            }
        }
        helpersStale_ = false;
    }
    // The main reader takes one thread: 4 processors give 3 helpers if MaxHelpers allows it. An
    // unknown processor count of 0 is taken as 1 and gives none.
    const size_t wanted =
        std::clamp<size_t>(std::thread::hardware_concurrency(), 1, MaxHelpers + 1) - 1;
    if (helpers_.size() < wanted) {
        helpers_.resize(wanted);
    }
    std::vector<Xapian::Database *> readers{main};
    for (size_t k = 0; k < wanted; ++k) {
        try {
            if (!helpers_[k]) {
                helpers_[k] = std::make_unique<Xapian::Database>(utf8(path_));
            }
            readers.push_back(helpers_[k].get());
        } catch (const Xapian::Error &) {
            helpers_[k].reset();
        }
    }
    return readers;
}

// Gives the first hit at or after `from`, or the number of hits when none is left, which
// FineRisultati takes as the end.
qint64 MotoreFullText::nextHit(qint64 from)
{
    qint64 i = std::max<qint64>(from, 0);
    // Every document the index finds is a hit unless the criterion must be checked.
    if (!needsCheck_) {
        return std::min(i, qint64(hits_.size()));
    }
    for (; i < qint64(hits_.size()); ++i) {
        if (size_t(i) >= checked_) {
            checkRun(size_t(i));
        }
        // A count of 0 means that the index found the words but the criterion does not hold, so
        // the document is passed over.
        if (hitCounts_[size_t(i)] > 0) {
            break;
        }
    }
    return i;
}

void MotoreFullText::PrimoRisultato()
{
    if (queryRan_) {
        at_ = nextHit(0);
    }
}

bool MotoreFullText::RisultatoCorrente(qint32 &codice, qint32 &hits)
{
    codice = 0;
    hits = 0;
    // Off the hits at either end, both values stay 0.
    if (FuoriRisultati() || FineRisultati()) {
        return false;
    }
    const size_t i = size_t(at_);
    if (i >= checked_) {
        checkRun(i);
    }
    codice = qint32(hits_[i]);
    hits = hitCounts_[i];
    return true;
}

void MotoreFullText::RisultatoSuccessivo()
{
    // Does nothing before PrimoRisultato has set a place, nor past the end.
    if (queryRan_ && at_ >= 0 && at_ < qint64(hits_.size())) {
        at_ = nextHit(at_ + 1);
    }
}

bool MotoreFullText::FineRisultati() const
{
    return !queryRan_ || at_ >= qint64(hits_.size());
}

bool MotoreFullText::FuoriRisultati() const
{
    // Before the first query this and FineRisultati are both true. Between EseguiQuery and
    // PrimoRisultato only this one is, with at_ at -1.
    return !queryRan_ || at_ < 0;
}

bool MotoreFullText::PosizioniParole(qint32 codice, const QString &criterio, QList<qint32> &parole)
{
    parole.clear();
    // The list begins with a 0 before the positions: marked words 4 and 9 give 0, 4, 9. Even a
    // failed call leaves that single 0.
    parole.append(0);
    const ParsedQuery parsed = parseCriterion(criterio);
    if (!parsed.root) {
        return fail(parsed.error);
    }
    // entryExists also brings the reader up to date, so the plain readHandle below sees the same
    // state.
    if (codice <= 0 || !entryExists(Xapian::docid(codice))) {
        return false;
    }
    Xapian::Database *db = readHandle();
    if (db == nullptr) {
        return false;
    }
    try {
        const std::vector<quint32> marked =
            evaluateDocument(*parsed.root, *db, Xapian::docid(codice));
        for (quint32 p : marked) {
            parole.append(qint32(p));
        }
        return !marked.empty();
    } catch (const Xapian::Error &e) {
        return fail(errorText(e));
    }
}

// ---- word list -------------------------------------------------------------------------------

void MotoreFullText::PreparaElencoParole()
{
    RilasciaElencoParole();
    Xapian::Database *db = readHandle(true);
    if (db == nullptr) {
        return;
    }
    try {
        qint64 n = 0;
        // One walk over all words both counts them and picks the checkpoints: 130 words give
        // three, at 0, 64 and 128.
        for (auto it = db->allterms_begin(); it != db->allterms_end(); ++it, ++n) {
            if (n % CheckpointStep == 0) {
                checkpoints_.push_back(*it);
            }
        }
        listWords_ = n;
        listPrepared_ = true;
        showPage(termsFrom(std::string(), rows_, false));
    } catch (const Xapian::Error &e) {
        fail(errorText(e));
        RilasciaElencoParole();
    }
}

int MotoreFullText::StatoElencoParole() const
{
    // Gives 1 when the list is prepared and holds at least one word.
    return listPrepared_ && listWords_ > 0 ? 1 : 0;
}

void MotoreFullText::CollegaElencoParole(std::function<void(const QStringList &)> riempi, int righe)
{
    fill_ = std::move(riempi);
    rows_ = std::max(1, righe);
    if (listPrepared_) {
        // The page is drawn again from its first word, so a change in the number of rows keeps the
        // user's place.
        showPage(termsFrom(pageTerms_.empty() ? std::string() : pageTerms_.front(), rows_, false));
    }
}

// Gives up to `count` words in index order from `start` on, or from the one behind it with
// `after`. An empty start means the beginning of the list.
std::vector<std::string> MotoreFullText::termsFrom(const std::string &start, int count, bool after)
{
    std::vector<std::string> out;
    Xapian::Database *db = readHandle();
    if (db == nullptr) {
        return out;
    }
    Xapian::TermIterator it = db->allterms_begin();
    const Xapian::TermIterator end = db->allterms_end();
    if (!start.empty()) {
        it.skip_to(start);
    }
    // skip_to stops at the first word not below start. If start itself is no longer there, the
    // word found is already the next one and must not be skipped.
    if (after && it != end && *it == start) {
        ++it;
    }
    for (; it != end && int(out.size()) < count; ++it) {
        out.push_back(*it);
    }
    return out;
}

void MotoreFullText::showPage(std::vector<std::string> terms)
{
    // The terms are kept as the index spells them, because paging looks up its place by the first
    // and last of them; page_ is the same page as text for the callback.
    pageTerms_ = std::move(terms);
    page_.clear();
    for (const std::string &t : pageTerms_) {
        page_.append(QString::fromStdString(t));
    }
    if (fill_) {
        fill_(page_);
    }
}

// Gives the last `count` words before `limit`, in order; an empty limit means the end of the list.
// The terms are walked forwards, so it starts early and keeps a moving window.
std::vector<std::string> MotoreFullText::termsBefore(const std::string &limit, int count)
{
    std::deque<std::string> before;
    Xapian::Database *db = readHandle();
    if (db == nullptr || count <= 0) {
        return {};
    }
    // Start at a checkpoint far enough before `limit` to hold `count` words.
    const auto cp = std::lower_bound(checkpoints_.begin(), checkpoints_.end(), limit);
    // For 20 words before word 200, the first checkpoint not below it is number 4 (word 256), so k
    // is 4 - 1 - 1 = 2 and the walk starts at word 128. An empty limit gives k = 0, a walk over
    // the whole list.
    qsizetype k = (cp - checkpoints_.begin()) - 1 - (count + CheckpointStep - 1) / CheckpointStep;
    k = std::max<qsizetype>(0, k);
    Xapian::TermIterator it = db->allterms_begin();
    if (!checkpoints_.empty()) {
        it.skip_to(checkpoints_[size_t(k)]);
    }
    for (; it != db->allterms_end(); ++it) {
        std::string t = *it;
        if (!limit.empty() && t >= limit) {
            break;
        }
        before.push_back(std::move(t));
        // The oldest word leaves as soon as there is one too many, so no more than `count` remain.
        if (int(before.size()) > count) {
            before.pop_front();
        }
    }
    return std::vector<std::string>(before.begin(), before.end());
}

int MotoreFullText::PosizionaElencoParole(const QString &prefisso)
{
    if (!listPrepared_) {
        return 0;
    }
    // Each word of the prefix overwrites the one before, so the last one sets the place. Without a
    // word the list goes to its beginning.
    std::string start;
    forEachWord(prefisso,
                [&](qint64, QStringView word, WordSpan) { start = termOf(foldWord(word)); });
    try {
        std::vector<std::string> terms = termsFrom(start, rows_, false);
        if (terms.empty()) {
            terms = termsBefore(std::string(), rows_); // past the last word: the last page
        }
        showPage(std::move(terms));
    } catch (const Xapian::Error &e) {
        fail(errorText(e));
    }
    return 0;
}

int MotoreFullText::PaginaGiu()
{
    if (!listPrepared_ || pageTerms_.empty()) {
        return 1;
    }
    try {
        std::vector<std::string> terms = termsFrom(pageTerms_.back(), rows_, true);
        // Gives 1 when the page cannot move, and the one shown stays.
        if (terms.empty()) {
            return 1;
        }
        // With 10 rows and 3 words left, the 7 words before those 3 are put in front.
        if (int(terms.size()) < rows_) {
            // Keep the page full at the end of the list.
            std::vector<std::string> keep = termsBefore(terms.front(), rows_ - int(terms.size()));
            keep.insert(keep.end(), terms.begin(), terms.end());
            terms.swap(keep);
        }
        showPage(std::move(terms));
        return 0;
    } catch (const Xapian::Error &e) {
        fail(errorText(e));
        return 1;
    }
}

int MotoreFullText::PaginaSu()
{
    if (!listPrepared_ || pageTerms_.empty()) {
        return 1;
    }
    try {
        std::vector<std::string> terms = termsBefore(pageTerms_.front(), rows_);
        if (terms.empty()) {
            return 1; // already at the top
        }
        // Near the top the page is filled from below: with 10 rows and 4 words above, the 6 words
        // following the fourth are added.
        if (int(terms.size()) < rows_) {
            const std::vector<std::string> more =
                termsFrom(terms.back(), rows_ - int(terms.size()), true);
            terms.insert(terms.end(), more.begin(), more.end());
        }
        showPage(std::move(terms));
        return 0;
    } catch (const Xapian::Error &e) {
        fail(errorText(e));
        return 1;
    }
}

// Forgets the list but keeps the callback and the number of rows, so preparing it again fills the
// same view.
int MotoreFullText::RilasciaElencoParole()
{
    listPrepared_ = false;
    listWords_ = 0;
    checkpoints_.clear();
    pageTerms_.clear();
    page_.clear();
    return 0;
}

// ---- batches ---------------------------------------------------------------------------------

void MotoreFullText::setProgressObserver(std::function<void(const BatchProgress &)> observer)
{
    observer_ = std::move(observer);
}

void MotoreFullText::notify()
{
    // The observer runs on the thread doing the work and holds it up until it returns.
    if (observer_) {
        observer_(progress_);
    }
}

void MotoreFullText::AvviaLotto(qint32)
{
    // A stop asked for during an earlier batch must not end this one.
    stop_ = false;
    progress_.adding = true;
    progress_.position = 0;
    progress_.file.clear();
    notify();
}

int MotoreFullText::PassoLotto()
{
    // Gives -1 once a stop is requested, otherwise 0.
    return stop_ ? -1 : 0;
}

void MotoreFullText::NumeroElementi(qint32 totale)
{
    progress_.total = totale;
    notify();
}

void MotoreFullText::ElementoCorrente(qint32 elemento)
{
    progress_.position = elemento;
    notify();
}

void MotoreFullText::FileElemento(const QString &percorso)
{
    progress_.file = percorso;
    notify();
}

} // namespace velmora::fulltext
