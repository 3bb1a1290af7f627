#pragma once

#include "Core/ClipItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// "history.json": a compact JSON array of entry records, newest first, replaced atomically.
namespace HistoryFile {
enum class Status { missing, loaded, broken };

struct Contents {
    Status status = Status::missing;
    QList<ClipItem> items; // empty unless loaded
};

// broken: the file exists but cannot be read, is not a JSON array, or any record fails to decode.
Contents load(const QString& path);

// Renames a broken file to "<name>.corrupt-<UTC time>" beside it, so the next save does not destroy
// what it held. Returns the new path, or none when the rename failed.
std::optional<QString> moveAside(const QString& path, const QDateTime& now);

bool save(const QString& path, const QList<ClipItem>& items);
} // namespace HistoryFile
