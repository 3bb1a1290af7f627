/*
 * Starts Xvfb, learns from its standard output which display it chose, and connects to that
 * display.
 */
#include "support/ExtraDisplay.h"

#include <QTest>

#include <xcb/xcb.h>

ExtraDisplay::ExtraDisplay(const QStringList& args)
{
    m_process.start(QStringLiteral("Xvfb"), QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                                                args);
    // The server writes its display number once it is ready, so this line also signals that
    // connecting will work. "7" becomes ":7".
    if (!QTest::qWaitFor([&] { return m_process.canReadLine() || m_process.waitForReadyRead(50); }, 10000))
        return;
    const QByteArray number = m_process.readLine().trimmed();
    if (number.isEmpty())
        return;
    m_name = QLatin1Char(':') + QString::fromLatin1(number);
    m_connection = xcb_connect(m_name.toLatin1().constData(), nullptr);
}

ExtraDisplay::~ExtraDisplay()
{
    // The connection is closed while its server is still running.
    if (m_connection)
        xcb_disconnect(m_connection);
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}
