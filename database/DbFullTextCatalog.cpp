#include "database/DbFullTextCatalog.h"

#include "database/MainDb.h"

namespace MainDb
{

using velmora::fulltext::FullTextRow;

namespace
{

FullTextRow riga(const db::Recordset &rs)
{
    FullTextRow r;
    r.codfulltext = rs.value(0).toInt();
    r.coddocumento = rs.value(1).toInt();
    r.uusize = rs.value(2).toInt();
    r.uupdate = rs.value(3).toDateTime();
    return r;
}

const QString kSelect =
    QStringLiteral("SELECT codfulltext, coddocumento, uusize, uupdate FROM TfullText");

} // namespace

DbFullTextCatalog::DbFullTextCatalog(db::Database database, QString indexPath)
    : db_(std::move(database)), indexPath_(std::move(indexPath))
{
}

void DbFullTextCatalog::put(const QList<FullTextRow> &rows)
{
    db::Workspace ws = db_.Parent();
    ws.BeginTrans();
    try {
        for (const FullTextRow &r : rows) {
            db_.Execute(
                QStringLiteral("DELETE FROM TfullText WHERE coddocumento = ? OR codfulltext = ?"),
                QVariantList{r.coddocumento, r.codfulltext}, db::dbFailOnError);
            db_.Execute(
                QStringLiteral("INSERT INTO TfullText (codfulltext, coddocumento, "
                               "uusize, uupdate) VALUES (?, ?, ?, ?)"),
                QVariantList{r.codfulltext, r.coddocumento, r.uusize,
                             r.uupdate.isValid() ? r.uupdate : QDateTime::currentDateTime()},
                db::dbFailOnError);
        }
        ws.CommitTrans();
    } catch (...) {
        ws.Rollback();
        throw;
    }
}

void DbFullTextCatalog::remove(const QList<qint32> &documents)
{
    db::Workspace ws = db_.Parent();
    ws.BeginTrans();
    try {
        for (const qint32 d : documents)
            db_.Execute(QStringLiteral("DELETE FROM TfullText WHERE coddocumento = ?"),
                        QVariantList{d}, db::dbFailOnError);
        ws.CommitTrans();
    } catch (...) {
        ws.Rollback();
        throw;
    }
}

std::optional<FullTextRow> DbFullTextCatalog::find(qint32 document)
{
    db::Recordset rs = db_.OpenRecordset(kSelect + QStringLiteral(" WHERE coddocumento = ?"),
                                         QVariantList{document}, db::dbOpenSnapshot);
    if (rs.EOF_())
        return std::nullopt;
    return riga(rs);
}

QList<FullTextRow> DbFullTextCatalog::all()
{
    QList<FullTextRow> out;
    db::Recordset rs = db_.OpenRecordset(kSelect + QStringLiteral(" ORDER BY coddocumento"),
                                         QVariantList{}, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext())
        out.append(riga(rs));
    return out;
}

void DbFullTextCatalog::replaceAll(const QList<FullTextRow> &rows)
{
    db::Workspace ws = db_.Parent();
    ws.BeginTrans();
    try {
        db_.Execute(QStringLiteral("DELETE FROM TfullText"), db::dbFailOnError);
        put(rows);
        ws.CommitTrans();
    } catch (...) {
        ws.Rollback();
        throw;
    }
}

std::shared_ptr<DbFullTextCatalog> CatalogoFullText()
{
    return std::make_shared<DbFullTextCatalog>(DbArchivio, PathIndiceFullText);
}

} // namespace MainDb
