// TfullText of an open archive, through the database handles the engine is attached with: rows are
// written with bound parameters through the archive database, in the caller's workspace (inside
// the caller's transaction when one is open, as a nested level of it).
#pragma once

#include "platform/db/Dao.h"
#include "platform/fulltext/FullTextCatalog.h"

namespace velmora::fulltext
{

class DbCatalog : public FullTextCatalog
{
public:
    // `archivio` holds TfullText; the index folder lies beside its file.
    DbCatalog(db::Database archivio, db::Workspace spazioLavoro);

    QString indexPath() const override { return indexPath_; }
    void put(const QList<FullTextRow> &rows) override;
    void remove(const QList<qint32> &documents) override;
    std::optional<FullTextRow> find(qint32 document) override;
    QList<FullTextRow> all() override;
    void replaceAll(const QList<FullTextRow> &rows) override;

private:
    void insert(const QList<FullTextRow> &rows);

    db::Database db_;
    db::Workspace ws_;
    QString indexPath_;
};

} // namespace velmora::fulltext
