// The archive's bookkeeping of the full-text index: one row of `TfullText` per indexed document
// (`codfulltext` the engine's number of its entry, `coddocumento`, `uusize` the file's size and
// `uupdate` its modification time when it was indexed). The engine keeps these rows in step with
// the index through this interface; DbCatalog writes them through the archive's database
// handles, in the caller's workspace.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora::fulltext
{

struct FullTextRow {
    qint32 codfulltext = 0;
    qint32 coddocumento = 0;
    qint32 uusize = 0;
    QDateTime uupdate;

    bool operator==(const FullTextRow &) const = default;
};

// Failures are thrown as exceptions derived from std::exception.
class FullTextCatalog
{
public:
    virtual ~FullTextCatalog() = default;

    // The archive's index folder ("velmora32.in1" beside the archive database).
    virtual QString indexPath() const = 0;
    // Stores the rows: each replaces any row of the same document or the same entry.
    virtual void put(const QList<FullTextRow> &rows) = 0;
    // Removes the rows of these documents (absent ones are no error).
    virtual void remove(const QList<qint32> &documents) = 0;
    virtual std::optional<FullTextRow> find(qint32 document) = 0;
    // Every row, by document code.
    virtual QList<FullTextRow> all() = 0;
    // Replaces every row by `rows`, as one change.
    virtual void replaceAll(const QList<FullTextRow> &rows) = 0;
};

// Rows kept in memory: for tests and for an engine with no archive attached.
class MemoryCatalog : public FullTextCatalog
{
public:
    explicit MemoryCatalog(QString indexPath = {}) : indexPath_(std::move(indexPath)) {}

    QString indexPath() const override { return indexPath_; }
    void put(const QList<FullTextRow> &rows) override;
    void remove(const QList<qint32> &documents) override;
    std::optional<FullTextRow> find(qint32 document) override;
    QList<FullTextRow> all() override;
    void replaceAll(const QList<FullTextRow> &rows) override;

private:
    QString indexPath_;
    QList<FullTextRow> rows_;
};

} // namespace velmora::fulltext
