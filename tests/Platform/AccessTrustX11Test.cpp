#include "Platform/X11/X11AccessTrust.h"
#include "Platform/X11/X11KeyInjector.h"

#include "support/ExtraDisplay.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {
TEST(X11AccessTrust, TrustedWhenTheDisplayOffersXTest)
{
    EXPECT_TRUE(X11AccessTrust().isTrusted()); // the headless desktop's display, through Qt

    ExtraDisplay withXTest;
    ASSERT_TRUE(withXTest.connection());
    EXPECT_TRUE(X11AccessTrust(withXTest.connection()).isTrusted());
}

TEST(X11AccessTrust, UntrustedWithoutXTestOrWithoutADisplay)
{
    ExtraDisplay withoutXTest({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    ASSERT_TRUE(withoutXTest.connection());
    EXPECT_FALSE(X11AccessTrust(withoutXTest.connection()).isTrusted());
    X11KeyInjector withoutXTestKeys(withoutXTest.connection());
    EXPECT_FALSE(withoutXTestKeys.prepare({{55, true}, {55, false}}));
    EXPECT_FALSE(withoutXTestKeys.post({55, true}));

    xcb_connection_t* none = xcb_connect(":65000", nullptr); // no such display: a connection in error
    EXPECT_FALSE(X11AccessTrust(none).isTrusted());
    X11KeyInjector noKeys(none);
    EXPECT_FALSE(noKeys.prepare({{55, true}, {55, false}}));
    EXPECT_FALSE(noKeys.post({55, true}));
    xcb_disconnect(none);
}
} // namespace
