#pragma once

#include "Core/HistoryCodec.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

// One entry's record of "history.json" as a JSON object, for tests that build or take apart history files
// key by key. Both directions go through the history file's own codec.
namespace RecordJson {
// The whole file the codec writes for these entries.
inline QByteArray encoded(const QList<ClipItem>& items)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    HistoryCodec::write(items, buffer);
    return buffer.data();
}

inline QJsonObject toJson(const ClipItem& item)
{
    return QJsonDocument::fromJson(RecordJson::encoded({item})).array().at(0).toObject();
}

// None when the record would keep the history file from loading.
inline std::optional<ClipItem> fromJson(const QJsonObject& record)
{
    const auto items = HistoryCodec::decode(QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact));
    if (!items || items->size() != 1)
        return std::nullopt;
    return items->first();
}
} // namespace RecordJson
