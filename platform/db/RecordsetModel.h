// A Qt item model over a dynaset or snapshot, for the data-bound grids and lists of the windows:
// one row per record, one column per field, the field names as headers. The model follows the
// recordset: setCurrentRow() moves the recordset to a row (and currentRow() tells where it is),
// so a window can read and change the current record through recordset() as a data control did.
// Editing a cell (setData) edits and updates the record when the recordset is updatable;
// removeRows deletes records. requery() runs the query again.
#pragma once

#include "platform/db/Dao.h"

#include <QAbstractTableModel>

namespace db
{

class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordsetModel(QObject *parent = nullptr);
    // A dynaset of `sql` on `database`, with bound parameters.
    RecordsetModel(const Database &database, const QString &sql,
                   const QVariantList &params = QVariantList(), QObject *parent = nullptr);
    // An open dynaset or snapshot (a table-type recordset is not shown: 3251).
    explicit RecordsetModel(const Recordset &recordset, QObject *parent = nullptr);

    void setQuery(const Database &database, const QString &sql,
                  const QVariantList &params = QVariantList());
    void setRecordset(const Recordset &recordset);
    Recordset recordset() const { return rs_; }
    void requery();

    // The row of the current record, -1 when there is none.
    int currentRow() const;
    void setCurrentRow(int row);
    // The column of a field by its name (without regard to case), -1 when missing.
    int fieldColumn(const QString &name) const;
    // Replaces a column's header text (the field name by default).
    void setHeader(int column, const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    void rebuild();
    Recordset rs_;
    QList<int> rows_; // model row -> record position (bookmark) of the recordset
    QStringList headers_;
};

} // namespace db
