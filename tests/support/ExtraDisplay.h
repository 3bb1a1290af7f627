#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

struct xcb_connection_t;

// A second X server of the test's own (Xvfb, no window manager), with a connection to it. Ended by its
// own PID when the object goes.
class ExtraDisplay {
public:
    explicit ExtraDisplay(const QStringList& args = {});
    ~ExtraDisplay();
    ExtraDisplay(const ExtraDisplay&) = delete;
    ExtraDisplay& operator=(const ExtraDisplay&) = delete;

    // nullptr when the server did not start.
    xcb_connection_t* connection() const { return m_connection; }
    QString name() const { return m_name; }

private:
    QProcess m_process;
    QString m_name;
    xcb_connection_t* m_connection = nullptr;
};
