#pragma once

#include "Core/ClipItem.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The bytes of "history.json": a compact JSON array of entry records, one object per ClipItem with keys
// named as its fields. An optional field without a value is left out, and null reads as absent; every
// other key is required, and unknown keys are skipped. Written and read directly, without a JSON document
// in between, which for a long history of multi-line texts is many times slower and needs several copies
// of every text.
namespace HistoryCodec {
QByteArray encode(const QList<ClipItem>& items);
// None when the bytes are not a JSON array of records that all decode.
std::optional<QList<ClipItem>> decode(QByteArrayView json);
} // namespace HistoryCodec
