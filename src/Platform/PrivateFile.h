#pragma once

class QFile;
class QFileDevice;

// Files that only the user may read or write (mode 0600), whatever the umask; one that an earlier version
// left readable to others is closed when it is next written.
namespace PrivateFile {
// Opens for appending, creating the file with mode 0600 when it is missing.
bool openForAppend(QFile& file);
// Gives an open file (a QSaveFile's temporary one too) mode 0600. A file system without modes keeps its own.
void restrict(QFileDevice& file);
} // namespace PrivateFile
