// Whether the server engine links one schema's tables into another, as a workstation's work
// database links the archive's tables; server archives open only where it does.
#pragma once

#include "platform/db/Dao.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"

#include <QDir>
#include <QTemporaryDir>

namespace velmora::test
{

// False, with the reason, while a link between two schemas of `server` fails as not supported.
inline bool serverLinksWork(const QString &server, QString *whyNot)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("probe_from.mdb"));
    const QString to = dir.filePath(QStringLiteral("probe_to.mdb"));
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    try {
        db::WriteServerLink(from, server + QStringLiteral(";SCHEMA=probe_links_from"));
        db::WriteServerLink(to, server + QStringLiteral(";SCHEMA=probe_links_to"));
        for (const QString &f : {from, to}) {
            try {
                ws.OpenDatabase(f).Close();
            } catch (const db::Error &) {
                ws.CreateDatabase(f).Close();
            }
        }
        db::Database target = ws.OpenDatabase(to);
        if (!target.TableDefs().Exists(QStringLiteral("t")))
            target.Execute(QStringLiteral("CREATE TABLE t (a LONG)"), db::dbFailOnError);
        target.Close();
        db::Database d = ws.OpenDatabase(from);
        if (!d.TableDefs().Exists(QStringLiteral("t")))
            d.TableDefs().Append(d.CreateTableDef(
                QStringLiteral("t"), QStringLiteral(";Database=") + to, QStringLiteral("t")));
        d.Close();
    } catch (const db::Error &e) {
        ws.Close();
        if (e.Number() != db::err::NotSupported)
            throw;
        *whyNot = QStringLiteral("the server engine does not link one schema's tables into "
                                 "another yet (a work database's links to its archive)");
        return false;
    }
    ws.Close();
    return true;
}

} // namespace velmora::test
