#pragma once

#include <QString>

// Where the application keeps its files (XDG base directories, read at every call so tests can point
// them at temporary folders).
namespace Paths {
QString dataHome();      // $XDG_DATA_HOME or ~/.local/share
QString configHome();    // $XDG_CONFIG_HOME or ~/.config
QString runtimeDir();    // $XDG_RUNTIME_DIR, or a private folder under /tmp
QString historyDir();    // dataHome/Tovanelle
QString appSupportDir(); // dataHome/<bundle id>
QString companionDir();  // dataHome/Quenbyhurst
QString crashDir();      // appSupportDir/crashes
QString defaultsFile();  // configHome/<bundle id>/defaults.json

// Creates the folder and every missing folder above it with mode 0700, so none of them is ever open to
// others; folders already there are left as they are. False when the folder is not there at the end.
bool makeFolders(const QString& path);
// A folder of ours: made as makeFolders() makes it, and when it was there already (an earlier version made
// it open to others), closed to 0700. Returns false on failure.
bool makePrivateDir(const QString& path);
// Whether the folder is a real folder (no symbolic link) owned by this user that no one else may write to;
// otherwise false, and why.
bool isOwnDir(const QString& path, QString* reason);
// Creates the folder (missing folders above it as makeFolders() does) with mode 0700, or takes the one
// there; true only when isOwnDir() holds for it, and then no one else may enter it any more. Otherwise
// false, and why.
bool makeOwnPrivateDir(const QString& path, QString* reason);
// Whether runtimeDir() may hold our sockets: $XDG_RUNTIME_DIR is the session's own; the fallback under
// /tmp may have been made first by another user, so it is taken only as makeOwnPrivateDir() allows.
bool secureRuntimeDir(QString* reason);
} // namespace Paths
