#pragma once

#include "Core/ClipItem.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

class QIODevice;
class StringPool;

// The bytes of "history.json": a compact JSON array of entry records, one object per ClipItem with keys
// named as its fields. An optional field without a value is left out, and null reads as absent; every
// other key is required, and unknown keys are skipped. Written and read directly, without a JSON document
// in between, which for a long history of multi-line texts is many times slower and needs several copies
// of every text.
namespace HistoryCodec {
// Writes the array in pieces of about 64 KiB, so a save never holds the whole file in memory. False when the
// device refuses a write.
bool write(const QList<ClipItem>& items, QIODevice& out);
// None when the bytes are not a JSON array of records that all decode. Entries from the same source application
// share one copy of its identifier and name, from `pool` when one is given.
std::optional<QList<ClipItem>> decode(QByteArrayView json, StringPool* pool = nullptr);
} // namespace HistoryCodec
