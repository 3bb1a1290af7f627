/*
 * Reads the history file whole, decodes it and drops repeated records, and writes it by streaming
 * the encoder into an atomic replacement. An absent file gives the default status, missing, and
 * one that cannot be opened or decoded gives broken, so a caller can tell a first start from
 * damage.
 */
#include "Core/HistoryFile.h"

#include "Core/HistoryCodec.h"
#include "Platform/AtomicFile.h"

#include <QFile>
#include <QSet>

namespace HistoryFile {
Contents load(const QString& path, StringPool* pool)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {Status::broken, {}};
    std::optional<QList<ClipItem>> items;
    {
        // Freed as soon as it is decoded: the entries hold copies of what they keep.
        const QByteArray bytes = file.readAll();
        items = HistoryCodec::decode(bytes, pool);
    }
    if (!items)
        return {Status::broken, {}};
    QSet<QUuid> seen;
    seen.reserve(items->size());
    // The list is walked front to back: of identifiers A, B, A the third record goes and the newer
    // A stays.
    items->removeIf([&seen](const ClipItem& item) {
        if (seen.contains(item.id))
            return true;
        seen.insert(item.id);
        return false;
    });
    return {Status::loaded, std::move(*items)};
}

bool save(const QString& path, const QList<ClipItem>& items)
{
    return AtomicFile::write(path, [&items](QIODevice& file) { return HistoryCodec::write(items, file); });
}
} // namespace HistoryFile
