// The rows of every table of a database as counts and an order-free checksum of their values,
// read through the layer: two databases with the same rows (a folder archive's file and the same
// file moved to a server) give equal prints, whatever order the rows come in.
#pragma once

#include "platform/db/Db.h"

#include <QCryptographicHash>
#include <QMap>
#include <QString>
#include <QVariant>

#include <cstring>

namespace velmora::test
{

struct ImprontaTabella {
    qint64 righe = 0;
    quint64 somma = 0; // the sum of each row's hash, so the order of the rows does not count
    bool operator==(const ImprontaTabella &) const = default;
};

// One value as text with its kind, so that 1 and "1" differ and Null differs from "".
inline void aggiungiValore(QByteArray &riga, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        riga += "N\x1f";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        riga += 'S' + v.toString().toUtf8();
        break;
    case QMetaType::QByteArray:
        riga += 'B' + v.toByteArray().toHex();
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        riga += 'D' + v.toDateTime().toString(Qt::ISODate).toUtf8();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        riga += 'R' + QByteArray::number(v.toDouble(), 'g', 15);
        break;
    default: // the integers, whatever their width
        riga += 'I' + QByteArray::number(v.toLongLong());
        break;
    }
    riga += '\x1f';
}

// The print of every table of the database at `path` (a file or a server link), keyed by the
// table's name in lower case; linked tables are left out (they belong to other files).
inline QMap<QString, ImprontaTabella> impronta(const QString &path)
{
    QMap<QString, ImprontaTabella> out;
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    db::Database d = ws.OpenDatabase(path, false, true);
    for (const db::TableDef &t : d.TableDefs()) {
        if (t.IsLinked())
            continue;
        ImprontaTabella &p = out[t.Name().toLower()];
        db::Recordset rs =
            d.OpenRecordset(QStringLiteral("SELECT * FROM [%1]").arg(t.Name()), db::dbOpenSnapshot);
        const int colonne = rs.Fields().Count();
        for (; !rs.EOF_(); rs.MoveNext()) {
            QByteArray riga;
            for (int i = 0; i < colonne; ++i)
                aggiungiValore(riga, rs.value(i));
            const QByteArray h = QCryptographicHash::hash(riga, QCryptographicHash::Sha1);
            quint64 x = 0;
            std::memcpy(&x, h.constData(), sizeof x);
            p.somma += x;
            ++p.righe;
        }
    }
    d.Close();
    ws.Close();
    return out;
}

} // namespace velmora::test
