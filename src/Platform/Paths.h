#pragma once

#include <QString>

// Where the application keeps its files (XDG base directories, read at every call so tests can point
// them at temporary folders).
namespace Paths {
QString dataHome();            // $XDG_DATA_HOME or ~/.local/share
QString configHome();          // $XDG_CONFIG_HOME or ~/.config
QString runtimeDir();          // $XDG_RUNTIME_DIR, or a private folder under /tmp
QString historyDir();          // dataHome/Tovanelle
QString appSupportDir();       // dataHome/<bundle id>
QString companionDir();        // dataHome/Quenbyhurst
QString defaultsFile();        // configHome/<bundle id>/defaults.json

// Creates the folder and its parents; the folder itself gets mode 0700. Returns false on failure.
bool makePrivateDir(const QString& path);
} // namespace Paths
