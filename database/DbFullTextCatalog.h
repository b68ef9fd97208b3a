// The full-text engine's bookkeeping table TfullText of the open archive, written through
// MainDb::DbArchivio in MainDb::SpazioLavoro, so its rows change inside the caller's transaction.
// The engine is attached to it with MotoreFullText::Collega.
#pragma once

#include "platform/db/Dao.h"
#include "platform/fulltext/FullTextCatalog.h"

namespace MainDb
{

class DbFullTextCatalog : public velmora::fulltext::FullTextCatalog
{
public:
    // `database` holds TfullText; `indexPath` is the archive's index folder.
    DbFullTextCatalog(db::Database database, QString indexPath);

    QString indexPath() const override { return indexPath_; }
    void put(const QList<velmora::fulltext::FullTextRow> &rows) override;
    void remove(const QList<qint32> &documents) override;
    std::optional<velmora::fulltext::FullTextRow> find(qint32 document) override;
    QList<velmora::fulltext::FullTextRow> all() override;
    void replaceAll(const QList<velmora::fulltext::FullTextRow> &rows) override;

private:
    db::Database db_;
    QString indexPath_;
};

// A catalog on the open archive (DbArchivio, PathIndiceFullText).
std::shared_ptr<DbFullTextCatalog> CatalogoFullText();

} // namespace MainDb
