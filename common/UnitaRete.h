// The network shares this computer has mounted (MainApi2).
#pragma once

#include <QMap>
#include <QString>

namespace MainApi2
{

// Adds to `Elenco` one item per network mount of the mount table: its mount point under its
// whole remote name ("//host/share", or "//host/share/sub" for a subfolder of a share mounted by
// itself). A name already in `Elenco` keeps what it holds, so a share mounted twice keeps its
// first mount point.
void ElencoUnitaRete(QMap<QString, QString> &Elenco);

} // namespace MainApi2
