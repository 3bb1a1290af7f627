#pragma once

#include "Core/ClipItem.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The bytes of "history.json": a compact JSON array of entry records. Reads and writes exactly what
// ClipItem::fromJson and ClipItem::toJson do, without building a JSON document first, which for a
// long history of multi-line texts is many times slower and needs several copies of every text.
namespace HistoryCodec {
QByteArray encode(const QList<ClipItem>& items);
// None when the bytes are not a JSON array of records that all decode.
std::optional<QList<ClipItem>> decode(QByteArrayView json);
} // namespace HistoryCodec
