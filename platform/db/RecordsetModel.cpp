/*
 * Shows the records of a dynaset or snapshot as rows and columns for Qt views. The list rows_
 * translates a model row into a position in the recordset and leaves deleted records out; it is
 * built inside a model reset. Reading goes through that list straight to the stored row and does
 * not move the current record, while editing and removing rows set the bookmark first and so do
 * move it. A record added through the recordset itself has no model row until the list is built
 * again.
 */
#include "platform/db/RecordsetModel.h"

#include "platform/db/Internal.h"
#include "platform/db/Log.h"

namespace db
{

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

RecordsetModel::RecordsetModel(const Database &database, const QString &sql,
                               const QVariantList &params, QObject *parent)
    : QAbstractTableModel(parent)
{
    setQuery(database, sql, params);
}

RecordsetModel::RecordsetModel(const Recordset &recordset, QObject *parent)
    : QAbstractTableModel(parent)
{
    setRecordset(recordset);
}

void RecordsetModel::setQuery(const Database &database, const QString &sql,
                              const QVariantList &params)
{
    Database db = database;
    setRecordset(db.OpenRecordset(sql, params, dbOpenDynaset));
}

void RecordsetModel::setRecordset(const Recordset &recordset)
{
    // Checked before the reset begins, so a refusal leaves the model and its views as they were.
    if (!recordset.isNothing() && recordset.Type() == dbOpenTable)
        raise(err::NotSupported);
    beginResetModel();
    rs_ = recordset;
    headers_.clear();
    if (!rs_.isNothing())
        for (const Field &f : rs_.Fields())
            headers_ << f.Name();
    rebuild();
    endResetModel();
}

void RecordsetModel::rebuild()
{
    rows_.clear();
    if (rs_.isNothing())
        return;
    const detail::RecordsetImpl &r = *rs_.d_;
    // With record 1 of 3 deleted the list becomes {0, 2}, so model row 1 is record 2. Callers wrap
    // this in a model reset, because row numbers change.
    for (int i = 0; i < r.rows.size(); ++i)
        if (!r.rowDeleted[i])
            rows_ << i;
}

void RecordsetModel::requery()
{
    if (rs_.isNothing())
        return;
    beginResetModel();
    // The headers are not read again, so texts given by setHeader stay.
    rs_.Requery();
    rebuild();
    endResetModel();
}

int RecordsetModel::currentRow() const
{
    if (rs_.isNothing())
        return -1;
    const detail::RecordsetImpl &r = *rs_.d_;
    if (!r.onRow)
        return -1;
    // A record added since the list was built is not in it and gives -1 as well.
    return int(rows_.indexOf(r.pos));
}

void RecordsetModel::setCurrentRow(int row)
{
    if (rs_.isNothing() || row < 0 || row >= rows_.size())
        return;
    // Setting the bookmark drops an edit still open on the recordset.
    rs_.setBookmark(rows_[row]);
}

int RecordsetModel::fieldColumn(const QString &name) const
{
    for (int i = 0; i < headers_.size(); ++i)
        if (!rs_.isNothing() &&
            rs_.d_->columns->cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RecordsetModel::setHeader(int column, const QString &text)
{
    if (column < 0 || column >= headers_.size())
        return;
    headers_[column] = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || rs_.isNothing() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const detail::RecordsetImpl &r = *rs_.d_;
    // Closing the recordset empties its rows while rows_ still lists them; the check of the
    // position below covers a recordset that has become shorter in the same way.
    if (r.closed || index.row() >= rows_.size())
        return QVariant();
    const int pos = rows_[index.row()];
    if (pos >= r.rows.size())
        return QVariant();
    return detail::presentValue(r.columns->cols[index.column()], r.rowValue(pos, index.column()));
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return headers_.value(section);
    return section + 1;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !rs_.isNothing() && rs_.Updatable() &&
        rs_.d_->sourceCol.value(index.column(), -1) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        // The order matters: Edit needs the current record, setValue needs an open edit, and
        // nothing is written before Update.
        rs_.setBookmark(rows_[index.row()]);
        rs_.Edit();
        rs_.Fields(index.column()).setValue(value);
        rs_.Update();
    } catch (const Error &) {
        // The view keeps the value it had; the log tells why.
        detail::logFailure("saving a value edited in a list");
        // An Update refused because the data changed leaves the edit open. CancelUpdate raises
        // when there is none, hence the question first.
        if (rs_.EditMode() != dbEditNone)
            rs_.CancelUpdate();
        return false;
    }
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

bool RecordsetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || rs_.isNothing() || row < 0 || count < 1 || row + count > rows_.size() ||
        !rs_.Updatable())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    bool ok = true;
    int removed = 0;
    try {
        for (int i = 0; i < count; ++i) {
            // The index stays at `row` because each removal moves the next one up. With rows_ {0,
            // 2, 5}, row 1 and count 2, it deletes record 2, then 5, and {0} remains.
            rs_.setBookmark(rows_[row]);
            rs_.Delete();
            rows_.removeAt(row);
            ++removed;
        }
    } catch (const Error &) {
        detail::logFailure("deleting a row of a list");
        ok = false;
    }
    endRemoveRows();
    // The views were told that all `count` rows went, so a partial removal needs a reset. A record
    // that turned out to be gone already is marked deleted and stays out of the new list.
    if (!ok && removed < count) {
        // Rows that could not be deleted stay: show the list as it is.
        beginResetModel();
        rebuild();
        endResetModel();
    }
    return ok;
}

} // namespace db
