/*
 * Checks which service addresses the client may use, how a path is joined to one, and where the
 * configured address comes from. An origin is built from plain text and then asked whether it is
 * usable; the refusal text and the endpoint have to agree with that answer. The last test changes
 * the process environment, which is shared state, and clears it again when it is done.
 */
#include "Core/Online/ServiceOrigin.h"

#include "AppInfoConfig.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
struct OriginCase {
    const char* origin;
    bool usable;
};

class ServiceOriginRule : public ::testing::TestWithParam<OriginCase> {};

TEST_P(ServiceOriginRule, HttpsOrLoopbackOnly)
{
    const ServiceOrigin origin(QString::fromUtf8(GetParam().origin));
    EXPECT_EQ(origin.usable(), GetParam().usable) << GetParam().origin;
    // An accepted origin has no refusal text, and a refused one yields an invalid URL, so even a
    // caller that skips usable() gets no address to send to.
    EXPECT_EQ(origin.refusal().isEmpty(), GetParam().usable);
    EXPECT_EQ(origin.endpoint(QStringLiteral("/api/improve")).isValid(), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, ServiceOriginRule,
    ::testing::Values(OriginCase{"https://tovanelle.app", true}, OriginCase{"HTTPS://tovanelle.app:8443", true},
                      OriginCase{"http://127.0.0.1:8080", true}, OriginCase{"http://127.45.6.7", true},
                      OriginCase{"http://[::1]:9000", true}, OriginCase{"http://localhost:1234", true},
                      OriginCase{"http://LocalHost", true}, OriginCase{"http://tovanelle.app", false},
                      OriginCase{"http://10.0.0.1", false}, OriginCase{"http://128.0.0.1", false},
                      OriginCase{"http://[::2]", false}, OriginCase{"http://127.0.0.1.example.com", false},
                      OriginCase{"http://localhost.example.com", false}, OriginCase{"ftp://127.0.0.1", false},
                      OriginCase{"file:///tmp/x", false}, OriginCase{"127.0.0.1:8080", false}, OriginCase{"", false}));

TEST(ServiceOrigin, EndpointFollowsTheOriginWithoutDoubledSlash)
{
    EXPECT_EQ(ServiceOrigin(QStringLiteral("http://127.0.0.1:5/")).endpoint(QStringLiteral("/api/improve")),
              QUrl(QStringLiteral("http://127.0.0.1:5/api/improve")));
    EXPECT_EQ(ServiceOrigin(QStringLiteral("https://tovanelle.app")).endpoint(QStringLiteral("/api/testlog")),
              QUrl(QStringLiteral("https://tovanelle.app/api/testlog")));
}

TEST(ServiceOrigin, EnvironmentOverridesTheBuildValue)
{
    // A value set outside the test run would otherwise hide the built-in one.
    qunsetenv("TOVANELLE_SERVICE_ORIGIN");
    EXPECT_EQ(ServiceOrigin::configured().text(), QStringLiteral(TOVANELLE_CFG_SERVICE_URL));
    qputenv("TOVANELLE_SERVICE_ORIGIN", "http://127.0.0.1:4567");
    EXPECT_EQ(ServiceOrigin::configured().text(), QStringLiteral("http://127.0.0.1:4567"));
    EXPECT_TRUE(ServiceOrigin::configured().usable());
    // An override gets no exemption from the rule: plain http to a host that is not loopback stays
    // unusable.
    qputenv("TOVANELLE_SERVICE_ORIGIN", "http://tovanelle.example");
    EXPECT_FALSE(ServiceOrigin::configured().usable());
    qunsetenv("TOVANELLE_SERVICE_ORIGIN");
}
} // namespace
