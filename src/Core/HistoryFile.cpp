#include "Core/HistoryFile.h"

#include "Core/EntryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace HistoryFile {
Contents load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {Status::broken, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {Status::broken, {}};
    const QJsonArray array = document.array();
    Contents contents{Status::loaded, {}};
    contents.items.reserve(array.size());
    for (const QJsonValue& value : array) {
        std::optional<ClipItem> item = value.isObject() ? ClipItem::fromJson(value.toObject()) : std::nullopt;
        if (!item)
            return {Status::broken, {}};
        contents.items.append(std::move(*item));
    }
    return contents;
}

std::optional<QString> moveAside(const QString& path, const QDateTime& now)
{
    const QString base = path + QStringLiteral(".corrupt-") + now.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss")) +
                         QLatin1Char('Z');
    QString target = base;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return std::nullopt;
    return target;
}

QByteArray encode(const QList<ClipItem>& items)
{
    QJsonArray array;
    for (const ClipItem& item : items)
        array.append(item.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool save(const QString& path, const QList<ClipItem>& items) { return EntryFiles::write(path, encode(items)); }
} // namespace HistoryFile
