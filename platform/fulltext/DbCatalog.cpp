/*
 * Stores the rows as SQL on TfullText. The public writes run inside inTransaction, so a statement
 * that throws rolls back its whole batch and the exception goes on to the caller. put and
 * replaceAll share insert, which opens no transaction itself and relies on theirs.
 */
#include "platform/fulltext/DbCatalog.h"

#include "platform/fulltext/MotoreFullText.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::fulltext
{

namespace
{

// rowOf reads these columns by position, so the order here and there must stay the same.
const QString Select =
    QStringLiteral("SELECT codfulltext, coddocumento, uusize, uupdate FROM TfullText");

FullTextRow rowOf(const db::Recordset &rs)
{
    FullTextRow r;
    r.codfulltext = rs.value(0).toInt();
    r.coddocumento = rs.value(1).toInt();
    r.uusize = rs.value(2).toInt();
    r.uupdate = rs.value(3).toDateTime();
    return r;
}

// Runs `work` as one nested level of the workspace's transaction.
template <typename F> void inTransaction(db::Workspace &ws, F work)
{
    ws.BeginTrans();
    try {
        work();
        ws.CommitTrans();
    } catch (...) {
        ws.Rollback();
        throw;
    }
}

} // namespace

DbCatalog::DbCatalog(db::Database archivio, db::Workspace spazioLavoro)
    : db_(std::move(archivio)), ws_(std::move(spazioLavoro))
{
    // Writes begin their transaction on ws_, so an archive given without a workspace brings in its
    // parent.
    if (ws_.isNothing() && !db_.isNothing()) {
        ws_ = db_.Parent();
    }
    if (!db_.isNothing()) {
        indexPath_ =
            QFileInfo(db_.Name()).absoluteDir().filePath(QString::fromLatin1(IndexFolderName));
    }
}

void DbCatalog::insert(const QList<FullTextRow> &rows)
{
    for (const FullTextRow &r : rows) {
        // Both codes must be free before the insert: storing entry 5 for document 9 removes a row
        // of entry 7 for document 9 as well as a row of entry 5 for document 2.
        db_.Execute(
            QStringLiteral("DELETE FROM TfullText WHERE coddocumento = ? OR codfulltext = ?"),
            QVariantList{r.coddocumento, r.codfulltext}, db::dbFailOnError);
        // A row without a valid time is stored with the current time.
        db_.Execute(
            QStringLiteral("INSERT INTO TfullText (codfulltext, coddocumento, uusize, uupdate) "
                           "VALUES (?, ?, ?, ?)"),
            QVariantList{r.codfulltext, r.coddocumento, r.uusize,
                         r.uupdate.isValid() ? r.uupdate : QDateTime::currentDateTime()},
            db::dbFailOnError);
    }
}

void DbCatalog::put(const QList<FullTextRow> &rows)
{
    inTransaction(ws_, [&] { insert(rows); });
}

void DbCatalog::remove(const QList<qint32> &documents)
{
    inTransaction(ws_, [&] {
        for (qint32 d : documents) {
            db_.Execute(QStringLiteral("DELETE FROM TfullText WHERE coddocumento = ?"),
                        QVariantList{d}, db::dbFailOnError);
        }
    });
}

std::optional<FullTextRow> DbCatalog::find(qint32 document)
{
    db::Recordset rs = db_.OpenRecordset(Select + QStringLiteral(" WHERE coddocumento = ?"),
                                         QVariantList{document}, db::dbOpenSnapshot);
    if (rs.EOF_()) {
        return std::nullopt;
    }
    return rowOf(rs);
}

QList<FullTextRow> DbCatalog::all()
{
    QList<FullTextRow> out;
    db::Recordset rs = db_.OpenRecordset(Select + QStringLiteral(" ORDER BY coddocumento"),
                                         QVariantList{}, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext()) {
        out.append(rowOf(rs));
    }
    return out;
}

void DbCatalog::replaceAll(const QList<FullTextRow> &rows)
{
    inTransaction(ws_, [&] {
        // The delete belongs to the same transaction as the inserts, so a failing insert brings
        // the old rows back.
        db_.Execute(QStringLiteral("DELETE FROM TfullText"), db::dbFailOnError);
        insert(rows);
    });
}

} // namespace velmora::fulltext
