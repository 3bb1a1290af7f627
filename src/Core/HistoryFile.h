#pragma once

#include "Core/ClipItem.h"

#include <QList>
#include <QString>

class StringPool;

// "history.json": a compact JSON array of entry records, newest first, replaced atomically.
namespace HistoryFile {
enum class Status { missing, loaded, broken };

struct Contents {
    Status status = Status::missing;
    QList<ClipItem> items; // empty unless loaded
};

// broken: the file exists but cannot be read, is not a JSON array, or any record fails to decode.
// Of records that share an identifier only the first is kept: the others would name its files as theirs.
// The entries' source applications come from `pool` (HistoryCodec::decode).
Contents load(const QString& path, StringPool* pool = nullptr);

// Encodes and writes the file in pieces.
bool save(const QString& path, const QList<ClipItem>& items);
} // namespace HistoryFile
