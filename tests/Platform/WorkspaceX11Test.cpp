/*
 * Runs the X11 workspace against real windows: test fields started as separate applications, on
 * the session's display or on an extra one without a window manager. Each test builds an
 * AppCatalog over a temporary data directory and hands it to the workspace, so the desktop entries
 * found there decide an application's identifier and name. Window changes reach the X server
 * asynchronously, so a test first waits until the workspace reports the expected window and only
 * then checks what it says about it. The tests cover identification, activation and window frames.
 */
#include "Platform/X11/X11Workspace.h"

#include "support/ExtraDisplay.h"
#include "support/ManualClock.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// ASSERT_TRUE returns from this function alone, which must therefore return void; the calling test
// records the failure but carries on. The group header and Type are put in front, so a body holds
// just the remaining keys. An id of "startup" ends up in applications/startup.desktop below the
// data directory.
void writeEntry(const QString& dataDir, const QString& id, const QString& body)
{
    QDir().mkpath(dataDir + QStringLiteral("/applications"));
    QFile file(dataDir + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((QStringLiteral("[Desktop Entry]\nType=Application\n") + body).toUtf8());
}

// An empty windowProperty skips the xprop step, and an empty entryId installs no entry.
struct IdentityCase {
    const char* what;
    QStringList args;       // of the test field
    QString windowProperty; // a UTF-8 property the window announces its desktop entry with
    QString propertyValue;
    QString entryId; // the one desktop entry installed; empty: none
    QString entryBody;
    // Expected results: the id and name of the matching entry, or the WM_CLASS class for both when
    // there is none.
    QString bundleIdentifier;
    QString localizedName;
};

TEST(X11Workspace, IdentifiesTheFrontmostApplicationByItsDesktopEntry)
{
    // Canonical, with symbolic links resolved, because it is compared as a string with the
    // reported executable path and also goes into an Exec line.
    const QString exec = QFileInfo(TestTextField::program()).canonicalFilePath();
    // Each case leaves one route to its entry. "Other" matches no entry, so the first two depend
    // on the window property. "Probe-Basename" differs from its entry's id in letter case, and
    // "Unlisted" leaves just the Exec path, which has to match despite the trailing --flag.
    const QList<IdentityCase> cases{
        {"GTK application ID, localized name",
         {QStringLiteral("--app-name"), QStringLiteral("Other")},
         QStringLiteral("_GTK_APPLICATION_ID"),
         QStringLiteral("org.tovanelle.Probe"),
         QStringLiteral("org.tovanelle.Probe"),
         QStringLiteral("Name=Probe\nName[de]=Sonde\n"),
         QStringLiteral("org.tovanelle.Probe"),
         QStringLiteral("Sonde")},
        {"KDE desktop file",
         {QStringLiteral("--app-name"), QStringLiteral("Other")},
         QStringLiteral("_KDE_NET_WM_DESKTOP_FILE"),
         QStringLiteral("org.tovanelle.Kde"),
         QStringLiteral("org.tovanelle.Kde"),
         QStringLiteral("Name=KDE Probe\n"),
         QStringLiteral("org.tovanelle.Kde"),
         QStringLiteral("KDE Probe")},
        {"StartupWMClass",
         {QStringLiteral("--app-name"), QStringLiteral("ProbeWindows")},
         {},
         {},
         QStringLiteral("startup"),
         QStringLiteral("Name=Startup Probe\nStartupWMClass=ProbeWindows\n"),
         QStringLiteral("startup"),
         QStringLiteral("Startup Probe")},
        {"entry named like the WM_CLASS class",
         {QStringLiteral("--app-name"), QStringLiteral("Probe-Basename")},
         {},
         {},
         QStringLiteral("probe-basename"),
         QStringLiteral("Name=Basename Probe\n"),
         QStringLiteral("probe-basename"),
         QStringLiteral("Basename Probe")},
        {"Exec of the entry",
         {QStringLiteral("--app-name"), QStringLiteral("Unlisted")},
         {},
         {},
         QStringLiteral("exec-probe"),
         QStringLiteral("Name=Exec Probe\nExec=") + exec + QStringLiteral(" --flag\n"),
         QStringLiteral("exec-probe"),
         QStringLiteral("Exec Probe")},
        {"no entry: the WM_CLASS class",
         {QStringLiteral("--app-name"), QStringLiteral("NoEntryApp")},
         {},
         {},
         {},
         {},
         QStringLiteral("NoEntryApp"),
         QStringLiteral("NoEntryApp")},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so that an entry from an earlier one cannot match.
        QTemporaryDir data;
        if (!c.entryId.isEmpty())
            writeEntry(data.path(), c.entryId, c.entryBody);
        ManualClock clock;
        // With de_DE, Name[de]=Sonde wins over Name=Probe; the other entries have no German name
        // and fall back to Name. The entry is already on disk here, whenever the catalog reads it.
        AppCatalog catalog(clock, {data.path()}, QStringLiteral("de_DE"));
        X11Workspace workspace(catalog);

        TestTextField field(c.args);
        ASSERT_TRUE(field.waitForWindow());
        if (!c.windowProperty.isEmpty()) {
            // The property is set from outside and needs the window's id, hence after
            // waitForWindow. The format 8u makes xprop store the value as UTF-8 text.
            ASSERT_TRUE(X11TestTools::run(QStringLiteral("xprop"),
                                          {QStringLiteral("-id"), QString::number(field.window()), QStringLiteral("-f"),
                                           c.windowProperty, QStringLiteral("8u"), QStringLiteral("-set"),
                                           c.windowProperty, c.propertyValue}));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.activeWindow() == field.window(); }, 5000));
        const auto app = workspace.frontmostApplication();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->bundleIdentifier, c.bundleIdentifier);
        EXPECT_EQ(app->localizedName, c.localizedName);
        EXPECT_EQ(app->pid, field.pid());
        EXPECT_EQ(app->executablePath, exec);
    }
}

TEST(X11Workspace, WithoutAWindowManagerTheInputFocusTells)
{
    ExtraDisplay bare; // no window manager: no _NET_ACTIVE_WINDOW
    ASSERT_TRUE(bare.connection());
    ManualClock clock;
    QTemporaryDir data;
    AppCatalog catalog(clock, {data.path()});
    // The extra display is declared first and so outlives the workspace that uses its connection.
    X11Workspace workspace(catalog, bare.connection());
    EXPECT_FALSE(workspace.frontmostApplication()); // nothing has the focus yet

    TestTextField field({QStringLiteral("--app-name"), QStringLiteral("Bare")}, bare.name());
    ASSERT_TRUE(field.waitForWindow());
    // The focus has to lead to the field's own top window here, as no window manager names one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.activeWindow() == field.window(); }, 5000));
    const auto app = workspace.frontmostApplication();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleIdentifier, QStringLiteral("Bare"));
    EXPECT_EQ(app->pid, field.pid());
}

// A field's window is settled once the window manager names it active and the field has seen its window get
// the keyboard. Qt sends a window's own request to be activated when the window is mapped, before it handles
// the focus that the window manager gives it on mapping; a request of ours sent earlier than that would be
// undone by it.
bool settled(X11Workspace& workspace, TestTextField& field)
{
    // The keyboard comes first; if that wait fails, the window manager is not asked at all.
    return field.waitForKeyboard() && QTest::qWaitFor([&] { return workspace.activeWindow() == field.window(); }, 5000);
}

TEST(X11Workspace, ActivatesARememberedWindow)
{
    ManualClock clock;
    QTemporaryDir data;
    AppCatalog catalog(clock, {data.path()});
    X11Workspace workspace(catalog);

    TestTextField first({QStringLiteral("--app-name"), QStringLiteral("First")});
    ASSERT_TRUE(first.waitForWindow());
    ASSERT_TRUE(settled(workspace, first));
    const auto remembered = workspace.activeWindow();

    TestTextField second({QStringLiteral("--app-name"), QStringLiteral("Second")});
    ASSERT_TRUE(second.waitForWindow());
    ASSERT_TRUE(settled(workspace, second));
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, QStringLiteral("Second"));

    // A true result alone does not show that the window came forward, so the next line waits for
    // it to settle again.
    ASSERT_TRUE(workspace.activate(*remembered));
    EXPECT_TRUE(settled(workspace, first));
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, QStringLiteral("First"));
}

// Where the focused window lies decides the screen of the palette and the toast.
TEST(X11Workspace, TellsWhereAWindowLiesOnTheDesktop)
{
    ExtraDisplay bare; // no window manager: a window lies exactly where it is put
    ASSERT_TRUE(bare.connection());
    ManualClock clock;
    QTemporaryDir data;
    AppCatalog catalog(clock, {data.path()});
    X11Workspace workspace(catalog, bare.connection());

    // Held by pointer so that the test can end the application before its own end.
    auto field = std::make_unique<TestTextField>(QStringList{QStringLiteral("--app-name"), QStringLiteral("Where")},
                                                 bare.name());
    ASSERT_TRUE(field->waitForWindow());
    // Copied because the id is still needed after the field is gone.
    const quint32 window = field->window();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the xdotool child alone; without it the move would go to the session's display.
    env.insert(QStringLiteral("DISPLAY"), bare.name());
    QProcess move;
    move.setProcessEnvironment(env);
    move.start(QStringLiteral("xdotool"),
               {QStringLiteral("windowmove"), QString::number(window), QStringLiteral("700"), QStringLiteral("300")});
    ASSERT_TRUE(move.waitForFinished(5000));
    // xdotool finishing says nothing about the window's position, so the frame is polled. The move
    // sets the origin to 700, 300, while 400 by 80 is the field's own size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.frameOf(window) == QRect(700, 300, 400, 80); }, 5000))
        << workspace.frameOf(window).value_or(QRect()).x();

    field.reset(); // the window goes with its application
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace.frameOf(window); }, 5000));
    // Zero is X11's None and never names a window.
    EXPECT_FALSE(workspace.frameOf(0));
}
} // namespace
