#pragma once

#include <QString>
#include <QUuid>

// The per-entry files of the history: "blobs"/ID.ext and "thumbs"/ID.png, where ID is the entry's
// identifier in upper case. Names come only from the identifier, never from stored text.
class EntryFiles {
public:
    EntryFiles(QString blobsDir, QString thumbsDir);

    QString blobsDir() const { return m_blobsDir; }
    QString thumbsDir() const { return m_thumbsDir; }
    QString blobPath(const QUuid& id, const QString& ext) const;
    QString thumbPath(const QUuid& id) const;

    // Deletes the image, rich text, HTML and text files, then the thumbnail; missing files are passed over.
    void removeAll(const QUuid& id) const;

private:
    QString m_blobsDir;
    QString m_thumbsDir;
};
