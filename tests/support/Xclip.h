#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// xclip as the other application on the clipboard.
class Xclip {
public:
    // Copies bytes as one target; the process owns CLIPBOARD until it is stopped (or loses it).
    Xclip(const QString& target, const QByteArray& bytes);
    ~Xclip();
    Xclip(const Xclip&) = delete;
    Xclip& operator=(const Xclip&) = delete;

    bool started() const { return m_started; }

    // Reads one target the way a pasting application does, while this thread keeps its event loop
    // running (so the application under test can serve the request).
    static std::optional<QByteArray> paste(const QString& target, int timeoutMs = 10000);
    // The targets the current owner offers.
    static QStringList targets();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
};
