#include "Core/HistoryFile.h"

#include "Core/EntryFiles.h"
#include "Core/HistoryCodec.h"

#include <QFile>
#include <QFileInfo>

namespace HistoryFile {
Contents load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {Status::broken, {}};
    std::optional<QList<ClipItem>> items = HistoryCodec::decode(file.readAll());
    if (!items)
        return {Status::broken, {}};
    return {Status::loaded, std::move(*items)};
}

std::optional<QString> moveAside(const QString& path, const QDateTime& now)
{
    const QString base =
        path + QStringLiteral(".corrupt-") + now.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss")) + QLatin1Char('Z');
    QString target = base;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return std::nullopt;
    return target;
}

bool save(const QString& path, const QList<ClipItem>& items)
{
    return EntryFiles::write(path, HistoryCodec::encode(items));
}
} // namespace HistoryFile
