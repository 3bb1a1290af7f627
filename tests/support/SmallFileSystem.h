#pragma once

#include <QString>
#include <QTemporaryDir>

// A real file system of a few pages (tmpfs) mounted on a fresh folder for the life of the object, which
// can be filled up or made read-only. Mounting needs root; mounted() tells whether it worked.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes = 1024 * 1024);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    // Why mounting failed.
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }

    // Takes every free byte with a filler file; release() deletes it again.
    bool fill();
    void release();
    bool setReadOnly(bool readOnly);

private:
    QString fillerPath() const { return path() + QStringLiteral("/.filler"); }

    QTemporaryDir m_dir;
    QString m_options;
    bool m_mounted = false;
    QString m_error;
};
