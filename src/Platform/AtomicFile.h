#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// Files replaced whole. The new contents go to a temporary file beside the old one, which is replaced only
// once every byte is known to be on disk: a full disk or a read-only folder leaves the old file as it was.
// What is written is the user's alone (mode 0600).
namespace AtomicFile {
// False when anything on the way failed; the reason goes to error and to the system log, once per folder
// and reason until a write into that folder succeeds again.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same for contents made in pieces: `produce` writes them into the temporary file and says whether it could.
bool write(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* error = nullptr);

// Renames a damaged file to "<name>.corrupt-<UTC time>" beside it (with "-N" added when that name is
// taken), so that nothing written later destroys what it held. Returns the new path, or none.
std::optional<QString> moveAside(const QString& path, const QDateTime& now);
} // namespace AtomicFile
