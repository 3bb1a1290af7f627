#include "Core/Permissions.h"
#include "Platform/Qt/QtUrlOpener.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "UI/Onboarding/Kit/OKPermissionRow.h"
#include "UI/Onboarding/Kit/OKRootView.h"
#include "UI/Onboarding/Kit/OnboardingKitController.h"
#include "UI/Onboarding/OnboardingWindowController.h"
#include "support/EventLoop.h"
#include "support/FakeAccessTrust.h"
#include "support/SettingsFixture.h"
#include "support/TempHome.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The first press of "Allow" in a run already answers: the desktop's own opener hands the help page to
// xdg-open, which starts $BROWSER (here a script that writes down the page). The trust is the one part
// faked: this desktop offers XTEST, so its real trust would show "Allowed" and no button.
TEST(PermissionPageX11Test, TheFirstAllowOfARunOpensTheHelpPageInTheBrowser)
{
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("opened"));
    const QString browser = dir.filePath(QStringLiteral("browser"));
    {
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toUtf8() + "'\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray before = qgetenv("BROWSER");
    qputenv("BROWSER", browser.toUtf8());

    SettingsFixture settings;
    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/l10n.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    FakeAccessTrust trust{false};
    QtUrlOpener opener;
    Permissions permissions{trust, opener};
    OnboardingWindowController onboarding{settings.settings(), l10n, permissions};
    onboarding.show(true);
    auto* row = onboarding.kit()->rootView()->findChild<OKPermissionRow*>();
    ASSERT_TRUE(row && row->grantButton());
    row->grantButton()->click();

    const auto pages = [&] {
        QFile f(opened);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    EXPECT_TRUE(EventLoop::waitUntil([&] { return !pages().isEmpty(); }, 10000));
    EXPECT_EQ(pages(), QStringList{Permissions::accessibilitySettingsURL().toString()});
    qputenv("BROWSER", before);
}
