#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The test-field helper program as another application on the headless desktop (see
// tests/helpers/TestTextField.cpp). Ended by its own PID when the object goes.
class TestTextField {
public:
    // display: the X display to open the window on; empty means $DISPLAY.
    explicit TestTextField(const QStringList& args = {}, const QString& display = {});
    ~TestTextField();
    TestTextField(const TestTextField&) = delete;
    TestTextField& operator=(const TestTextField&) = delete;

    static QString program();

    // False when the window did not appear within the time.
    bool waitForWindow(int timeoutMs = 10000);
    quint32 window() const { return m_window; }
    qint64 pid() const { return m_process.processId(); }

    // The field's text as last reported.
    QString text();
    // Waits until the field holds the text.
    bool waitForText(const QString& text, int timeoutMs = 5000);
    // Waits until the field's window has the keyboard, as the field itself last reported.
    bool waitForKeyboard(int timeoutMs = 5000);
    // Key presses that reached the field: (Qt key, Qt modifiers).
    QList<std::pair<int, int>> keys();

private:
    void readLines();

    QProcess m_process;
    quint32 m_window = 0;
    QString m_text;
    bool m_active = false;
    QList<std::pair<int, int>> m_keys;
};
