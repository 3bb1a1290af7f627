/*
 * Builds the paths of an entry's files from its identifier and deletes those files together.
 */
#include "Core/EntryFiles.h"

#include "Core/ClipItem.h"

#include <QFile>

EntryFiles::EntryFiles(QString blobsDir, QString thumbsDir)
    : m_blobsDir(std::move(blobsDir)), m_thumbsDir(std::move(thumbsDir))
{
}

QString EntryFiles::blobPath(const QUuid& id, const QString& ext) const
{
    return m_blobsDir + QLatin1Char('/') + ClipItem::idString(id) + QLatin1Char('.') + ext;
}

QString EntryFiles::thumbPath(const QUuid& id) const
{
    return m_thumbsDir + QLatin1Char('/') + ClipItem::idString(id) + QStringLiteral(".png");
}

void EntryFiles::removeAll(const QUuid& id) const
{
    // The blob's extension is not recorded here, so each of the four is tried; a blob under
    // another extension would stay.
    for (const char* ext : {"png", "rtf", "html", "txt"})
        QFile::remove(blobPath(id, QLatin1String(ext)));
    QFile::remove(thumbPath(id));
}
