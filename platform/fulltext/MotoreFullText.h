// The full-text engine: one index per archive, the Xapian database folder "velmora32.in1" in the
// archive folder.
//
// Order of use: attach (Collega), open (ApriIndice, or IniziaScrittura to write), work, close
// (ChiudiIndice / FineScrittura), release (Rilascia). Files are indexed after IniziaScrittura; a
// hit walk is EseguiQuery, PrimoRisultato, then RisultatoCorrente and RisultatoSuccessivo while
// FineRisultati and FuoriRisultati are both false.
//
// The index holds one entry per document; the entry's number (codfulltext) is the document's
// code. Each entry keeps the document's words, folded, at their word numbers (see Tokenizer.h),
// and the path, size and modification time of the file it was read from. The table TfullText is
// kept in step through the attached catalog: its rows are written right after the index change
// they describe has been committed.
//
// Writing takes the index's single-writer lock only while it is needed (IniziaScrittura to
// FineScrittura, or a removal); reading goes through a read-only handle reopened as needed.
// Writes are committed in batches by text volume; one commit makes a whole batch visible, and a
// crash, or a release without FineScrittura, leaves the index as at the last commit.
//
// No operation throws: failures come back as the results below, with a text in lastMessage().
// Messages handed back by the engine are in English.
#pragma once

#include "platform/db/Dao.h"
#include "platform/fulltext/FullTextCatalog.h"
#include "platform/fulltext/Query.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::fulltext
{

// The file name of an archive's index folder.
inline constexpr char IndexFolderName[] = "velmora32.in1";

// What a batch shows of its progress.
struct BatchProgress {
    qint32 total = 0;    // NumeroElementi
    qint32 position = 0; // ElementoCorrente, from 1
    QString file;        // FileElemento
    bool adding = false; // after AvviaLotto
};

class MotoreFullText
{
public:
    MotoreFullText();
    ~MotoreFullText();
    MotoreFullText(const MotoreFullText &) = delete;
    MotoreFullText &operator=(const MotoreFullText &) = delete;

    // ---- attach, open, close --------------------------------------------------------------

    // Attaches the engine to the open archive: TfullText is written through `archivio` in the
    // workspace `spazioLavoro`, and the index is the folder "velmora32.in1" beside the archive's
    // file. The work database `appoggio` is not needed by the engine.
    void Collega(db::Database archivio, db::Database appoggio, db::Workspace spazioLavoro);
    // Attaches the engine to another keeper of TfullText (tests, tools).
    void Collega(std::shared_ptr<FullTextCatalog> catalog);
    // False when the index cannot be opened or another writer holds it.
    bool Disponibile();
    // Creates an empty index at `path`, replacing one that is there. False on failure (the old
    // index then stays). Needs no Collega.
    bool CreaIndice(const QString &path);
    // Opens the index for lookups, queries and removals; `flag` is not used. True when open.
    bool ApriIndice(const QString &path, bool flag = false);
    // Closes what ApriIndice opened, applying removals still pending. True.
    bool ChiudiIndice();
    // Opens the index to add documents (takes the writer lock); with `soloLettura` it only opens
    // it for lookups. 0 when it cannot write (locked, missing), otherwise -1.
    int IniziaScrittura(const QString &path, bool soloLettura);
    // Commits what was written and gives the writer lock back. Both modes (0, or 1 after a long
    // batch) do the same. True when everything was committed.
    bool FineScrittura(int modo = 0);
    // Releases everything: writes not yet committed by FineScrittura are dropped.
    void Rilascia();

    // ---- documents -------------------------------------------------------------------------

    // The state of a document: 0 not in the index, 1 in the index; 2 when `percorso` names a file
    // that is compressed or encrypted (it cannot be indexed; `messaggio` says so), and 2 also when
    // the document is in the index and no path is given. `entry` receives the entry's number when
    // the document is in the index, otherwise 0. `percorso` comes back unchanged.
    int CercaDocumento(qint32 codice, qint32 &entry, QString &percorso, QString &messaggio);
    // Indexes one file under the document code `chiave` (decimal digits), replacing the document's
    // entry when it has one. -1 when indexed (`messaggio` may still say that the file had no text);
    // otherwise 0 and `messaggio` tells why. `stato` receives 1 indexed, 2 refused (compressed or
    // encrypted), 0 not indexed. `fermo` becomes true when the batch must stop (a stop was asked,
    // or the index cannot be written). The file is read at once; its words go into the index
    // while the caller goes on to the next file, so a failure of the index itself is told by the
    // next call or by FineScrittura.
    int IndicizzaFile(const QString &percorso, const QString &chiave, QString &messaggio,
                      int &stato, bool &fermo);
    // Takes an entry out of the index. True when it is gone. Committed at once, unless the
    // removal mode is on or a writing session is open: then with ApplicaRimozioni, ChiudiIndice
    // or FineScrittura.
    bool RimuoviDocumento(qint32 entry);
    // The removal mode: removals are gathered and committed together.
    void ImpostaModo(bool rimozioni);
    // Commits the removals gathered so far. True on success.
    bool ApplicaRimozioni();
    // Reads every indexed file again (entries whose file cannot be read keep their words), and
    // makes TfullText hold exactly one row per entry. True when it ran to its end. A rebuild that
    // ran to its end outside a writing session leaves the index compacted (CompattaIndice).
    bool RicostruisciIndice();
    // Rewrites the index compacted (its blocks full, nothing kept of earlier versions) beside the
    // old one and puts it in its place in one step; the entries keep their numbers. A failure, or
    // a crash at any point, leaves one whole index there, the old or the new. Not within a
    // writing session. True when the index was compacted.
    bool CompattaIndice();

    // ---- queries ---------------------------------------------------------------------------

    // Runs a criterion (see Query.h). True when it has hits; a refused criterion has none and
    // leaves its reason in lastMessage().
    bool EseguiQuery(const QString &criterio);
    void PrimoRisultato();
    // The current hit: the document code and its hits (the word occurrences the criterion marks
    // in it). False when there is no current hit.
    bool RisultatoCorrente(qint32 &codice, qint32 &hits);
    void RisultatoSuccessivo();
    // Past the last hit (also when no query ran).
    bool FineRisultati() const;
    // Not on a hit: no query ran, or PrimoRisultato was not called yet.
    bool FuoriRisultati() const;
    // The word numbers the criterion marks in one document, ascending, in `parole` from index 1
    // (index 0 is not used). True when the document matches.
    bool PosizioniParole(qint32 codice, const QString &criterio, QList<qint32> &parole);

    // ---- the word list of the query wizard ------------------------------------------------

    // Reads the index's words (folded, in order) for the list.
    void PreparaElencoParole();
    // 0 when there is no list (no words, or not prepared), otherwise 1.
    int StatoElencoParole() const;
    // The list's page is shown through `riempi`, now and at every change.
    void CollegaElencoParole(std::function<void(const QStringList &)> riempi, int righe = 20);
    // Moves the page to the words that begin with the last word of `prefisso`. 0.
    int PosizionaElencoParole(const QString &prefisso);
    // Next and previous page: 0 when the page moved, 1 at the end (start) of the list.
    int PaginaGiu();
    int PaginaSu();
    // Forgets the list. 0.
    int RilasciaElencoParole();
    // The words of the page shown.
    QStringList paginaElencoParole() const { return page_; }

    // ---- batches ---------------------------------------------------------------------------

    // Starts the adding phase of a batch; a stop asked earlier is forgotten.
    void AvviaLotto(qint32 valore = 0);
    // -1 when the batch must stop, otherwise 0.
    int PassoLotto();
    void NumeroElementi(qint32 totale);
    void ElementoCorrente(qint32 elemento);
    void FileElemento(const QString &percorso);

    // ---- the same operations under the names the explorer uses ------------------------------

    void AgganciaDatabase(db::Database archivio, db::Database appoggio, db::Workspace spazioLavoro)
    {
        Collega(std::move(archivio), std::move(appoggio), std::move(spazioLavoro));
    }
    bool ConcludiRimozioni() { return ApplicaRimozioni(); }
    int ApriAggiornamento(const QString &path, bool soloLettura)
    {
        return IniziaScrittura(path, soloLettura);
    }
    bool ChiudiAggiornamento(int modo) { return FineScrittura(modo); }
    void ImpostaTotale(qint32 totale) { NumeroElementi(totale); }
    void ImpostaPosizione(qint32 elemento) { ElementoCorrente(elemento); }
    void MostraFile(const QString &percorso) { FileElemento(percorso); }
    void AvviaAvanzamento(qint32 valore = 0) { AvviaLotto(valore); }
    int Interrotto() { return PassoLotto(); }

    // ---- our own ---------------------------------------------------------------------------

    // Called at every change of a batch's progress (a progress window shows it).
    void setProgressObserver(std::function<void(const BatchProgress &)> observer);
    const BatchProgress &progress() const { return progress_; }
    // Asks the running batch to stop: PassoLotto answers -1, and a file being read is dropped.
    // May be called from another thread.
    void requestStop() { stop_ = true; }
    bool stopRequested() const { return stop_; }
    // The text of the last failure or refusal.
    QString lastMessage() const { return message_; }
    // The index folder in use.
    QString indexPath() const { return path_; }
    // Text volume (UTF-16 units) after which a writing session commits.
    void setCommitThreshold(qint64 units) { commitThreshold_ = units; }

private:
    bool openReader(const QString &path);
    bool openWriter(const QString &path);
    // The handle to read through; `refresh` reopens it on the latest commit.
    Xapian::Database *readHandle(bool refresh = false);
    void beginTransaction();
    bool commitTransaction();
    void cancelTransaction();
    void closeWriter(bool commit);
    // CompattaIndice with the writer lock held and nothing pending.
    bool compactHeld();
    bool entryExists(Xapian::docid id);
    void notify();
    void flushCatalog();
    QString resolvePath(const QString &path) const;
    void showPage(std::vector<std::string> terms);
    std::vector<std::string> termsFrom(const std::string &start, int count, bool after);
    std::vector<std::string> termsBefore(const std::string &limit, int count);
    bool fail(const QString &text);

    std::shared_ptr<FullTextCatalog> catalog_;
    QString path_;
    std::optional<Xapian::Database> reader_;
    std::optional<Xapian::WritableDatabase> writer_;
    bool writingSession_ = false; // IniziaScrittura opened the writer
    bool inTransaction_ = false;
    bool removalMode_ = false;
    qint64 pendingText_ = 0;
    qint64 commitThreshold_ = 8 * 1024 * 1024;
    QList<FullTextRow> pendingRows_;
    QList<qint32> pendingRemovals_;
    QString message_;

    // The document whose words the writer is taking in, in the background.
    struct Handed {
        QString error;
        FullTextRow row;
        qint64 text = 0;
    };
    std::future<Handed> handed_;
    // Waits for the document handed to the writer. False (with the message) when it failed.
    bool settle();

    // the hit walk: the documents the index found, in code order; their hits, known for the first
    // checked_ of them (0: not a hit of the criterion after all); the current one
    std::shared_ptr<QueryNode> query_;
    std::vector<Xapian::docid> hits_;
    std::vector<qint32> hitCounts_;
    size_t checked_ = 0;
    bool needsCheck_ = false;       // the hits are counted, and a document may not match
    Xapian::rev matchRevision_ = 0; // the index's state the match read (0: not one state)
    qint64 at_ = -1;
    bool queryRan_ = false;
    // Reads the positions of the run of documents from `from` on and counts their hits.
    void checkRun(size_t from);
    // Readers of the index besides the main one, for the threads that share a run.
    static constexpr size_t MaxHelpers = 7;
    std::vector<std::unique_ptr<Xapian::Database>> helpers_;
    bool helpersStale_ = false; // the index may have changed since they were opened
    // The main reader and the helpers, as many as the processor runs threads at once.
    std::vector<Xapian::Database *> readersFor(Xapian::Database *main);
    // The first hit of the criterion from document `from` on (the number of documents when none).
    qint64 nextHit(qint64 from);

    // the word list
    bool listPrepared_ = false;
    qint64 listWords_ = 0;
    std::vector<std::string> checkpoints_; // every CheckpointStep-th word
    std::vector<std::string> pageTerms_;
    QStringList page_;
    int rows_ = 20;
    std::function<void(const QStringList &)> fill_;

    // batches
    BatchProgress progress_;
    std::function<void(const BatchProgress &)> observer_;
    std::atomic<bool> stop_{false};
};

} // namespace velmora::fulltext
