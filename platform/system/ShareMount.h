// Network shares mounted for the user through GVfs ("gio mount smb://host/share"). A share
// mounted that way appears as a folder under the user's GVfs root, and "//host/share" names then
// resolve to that folder as they do to a cifs mount (Volumes.h, resolvePath).
#pragma once

#include <QString>

#include <functional>

namespace velmora::system
{

// Mounts "//host/share" (a trailing "/" or more of the path is ignored) with no password: 0 when
// the share is mounted (or was already), 5 when the login is refused, 67 for a share name the
// host does not have, 1200 for an unknown or unreachable host or any other failure.
int mountShare(const QString &unc);

// How mountShare reaches the share; tests install a recording one. An empty mounter puts back
// "gio mount" as a program with its argument list.
using ShareMounter = std::function<int(const QString &host, const QString &share)>;
void setShareMounter(ShareMounter mounter);

// The folder where GVfs shows its mounts ($XDG_RUNTIME_DIR/gvfs); tests set their own.
QString gvfsRoot();
void setGvfsRoot(const QString &folder); // empty: the user's own again

// The folder of a mounted share under the GVfs root, empty when it is not mounted.
QString gvfsShareFolder(const QString &host, const QString &share);

} // namespace velmora::system
