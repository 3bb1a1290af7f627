#include "Platform/X11/X11AccessTrust.h"
#include "Platform/X11/X11KeyInjector.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {
// A second X server of the test's own, started with the given extra arguments.
class ExtraDisplay {
public:
    explicit ExtraDisplay(const QStringList& args)
    {
        m_process.start(QStringLiteral("Xvfb"), QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")} + args);
        if (!QTest::qWaitFor([&] { return m_process.canReadLine() || m_process.waitForReadyRead(50); }, 10000))
            return;
        const QByteArray number = m_process.readLine().trimmed();
        if (!number.isEmpty())
            m_connection = xcb_connect((":" + number).constData(), nullptr);
    }
    ~ExtraDisplay()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    xcb_connection_t* connection() const { return m_connection; }

private:
    QProcess m_process;
    xcb_connection_t* m_connection = nullptr;
};

TEST(X11AccessTrust, TrustedWhenTheDisplayOffersXTest)
{
    EXPECT_TRUE(X11AccessTrust().isTrusted()); // the headless desktop's display, through Qt

    ExtraDisplay withXTest({});
    ASSERT_TRUE(withXTest.connection());
    EXPECT_TRUE(X11AccessTrust(withXTest.connection()).isTrusted());
}

TEST(X11AccessTrust, UntrustedWithoutXTestOrWithoutADisplay)
{
    ExtraDisplay withoutXTest({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    ASSERT_TRUE(withoutXTest.connection());
    EXPECT_FALSE(X11AccessTrust(withoutXTest.connection()).isTrusted());
    EXPECT_FALSE(X11KeyInjector(withoutXTest.connection()).post({{55, true}, {55, false}}, 0));

    xcb_connection_t* none = xcb_connect(":65000", nullptr); // no such display: a connection in error
    EXPECT_FALSE(X11AccessTrust(none).isTrusted());
    EXPECT_FALSE(X11KeyInjector(none).post({{55, true}, {55, false}}, 0));
    xcb_disconnect(none);
}
} // namespace
