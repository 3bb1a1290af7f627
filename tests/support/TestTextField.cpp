#include "support/TestTextField.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUrl>

TestTextField::TestTextField(const QStringList& args, const QString& display)
{
    // Errors go to the test's own output, which keeps them out of the lines parsed here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        m_process.setProcessEnvironment(env);
    }
    m_process.start(program(), args);
}

TestTextField::~TestTextField()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TestTextField::program()
{
    return QStringLiteral(TOVANELLE_TEST_TEXTFIELD);
}

void TestTextField::readLines()
{
    while (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("window "))
            m_window = line.mid(7).toUInt();
        else if (line.startsWith("active "))
            m_active = line.mid(7) == "1";
        else if (line.startsWith("text"))
            m_text = QUrl::fromPercentEncoding(line.mid(5));
        else if (line.startsWith("key ")) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3)
                m_keys.append({parts.at(1).toInt(), parts.at(2).toInt()});
        }
    }
}

bool TestTextField::waitForWindow(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Zero means no window reported yet. The short waits alternate with event processing so that
    // this process's own windows stay responsive.
    while (m_window == 0 && !deadline.hasExpired()) {
        m_process.waitForReadyRead(50);
        readLines();
        QCoreApplication::processEvents();
    }
    return m_window != 0;
}

QString TestTextField::text()
{
    // A zero timeout takes in what has already arrived without blocking.
    m_process.waitForReadyRead(0);
    readLines();
    return m_text;
}

bool TestTextField::waitForText(const QString& wanted, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (text() != wanted && !deadline.hasExpired()) {
        m_process.waitForReadyRead(50);
        QCoreApplication::processEvents();
    }
    return text() == wanted;
}

bool TestTextField::waitForKeyboard(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        m_process.waitForReadyRead(0);
        readLines();
        if (m_active || deadline.hasExpired())
            return m_active;
        m_process.waitForReadyRead(50);
        QCoreApplication::processEvents();
    }
}

QList<std::pair<int, int>> TestTextField::keys()
{
    m_process.waitForReadyRead(0);
    readLines();
    // Holds the keys since the start; reading does not clear them.
    return m_keys;
}
