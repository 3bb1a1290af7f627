/*
 * Gives settings window tests a full set of services, mixing real objects with doubles whose state
 * a test sets and whose calls it counts. SetUp fills a temporary folder with two desktop entries,
 * and the application catalog takes that folder as its data folder. services() hands out pointers
 * to the fixture's own members, so a window built from them works on the same objects the test
 * body changes and reads. Whatever holds those services must therefore be gone before the fixture
 * is.
 */
#pragma once

#include "Core/Permissions.h"
#include "Core/TesterModeSwitch.h"
#include "Platform/AppCatalog.h"
#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/L10n.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Settings/AccountService.h"
#include "UI/Settings/AppPickerDialog.h"
#include "UI/Settings/SettingsRouter.h"
#include "UI/Settings/SettingsServices.h"
#include "support/FakeAccessTrust.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"
#include "support/RecordingUrlOpener.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// An account whose state the test sets.
class FakeAccount final : public AccountService {
public:
    State state() const override { return current; }
    // Only counts the call. The account stays as it was until the test calls set().
    void signIn() override { ++signIns; }
    void signOut() override
    {
        ++signOuts;
        // The state is reset before the signal, so a directly connected slot that calls state()
        // already reads the default one.
        current = {};
        emit stateChanged();
    }
    bool syncEnabled() const override { return sync; }
    void setSyncEnabled(bool enabled) override
    {
        sync = enabled;
        emit syncEnabledChanged();
    }
    void set(State state)
    {
        current = std::move(state);
        emit stateChanged();
    }

    State current;
    bool sync = false;
    int signIns = 0;
    int signOuts = 0;
};

class RecordingTesterSwitch final : public TesterModeSwitch {
public:
    bool enabled() const override { return on; }
    void toggle() override
    {
        // Flips first and then reports the new value: from false, listeners get
        // enabledChanged(true).
        on = !on;
        emit enabledChanged(on);
    }
    bool on = false;
};

// The settings window's services over real settings, a real history store, real desktop entries in a
// temporary data folder and a localizer whose system language is English.
class SettingsWindowFixture : public HistoryFixture {
protected:
    void SetUp() override
    {
        open();
        const QString icon = m_apps.filePath(QStringLiteral("vault.png"));
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(40, 120, 200));
        ASSERT_TRUE(image.save(icon));
        writeDesktopEntry(QStringLiteral("org.example.Vault"), QStringLiteral("Vault"), icon);
        writeDesktopEntry(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
    }
    // The code is set through a static call, not on a member, so without this reset it could carry
    // over into the next test.
    void TearDown() override { FrameworkLanguage::setCode(std::nullopt); }

    void writeDesktopEntry(const QString& id, const QString& name, const QString& icon = {})
    {
        const QString dir = m_apps.path() + QStringLiteral("/applications");
        // QFile does not create missing folders. For the second entry the folder already exists,
        // and mkpath accepts that.
        QDir().mkpath(dir);
        QFile file(dir + QLatin1Char('/') + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + id.toUtf8() + "\n" +
                   (icon.isEmpty() ? QByteArray() : "Icon=" + icon.toUtf8() + "\n"));
    }

    // Runs `work` on the application picker on the first turn of the event loop it runs modally in; any other
    // modal window found there instead is closed.
    static void whenThePickerRuns(std::function<void(AppPickerDialog* picker)> work)
    {
        // Arm this before the call that opens the picker: that call blocks in its own event loop,
        // where the timer then fires.
        QTimer::singleShot(0, [work = std::move(work)] {
            auto* picker = dynamic_cast<AppPickerDialog*>(QApplication::activeModalWidget());
            if (!picker) {
                // Closing the stray window ends its modal loop, so the test doesn't hang. `work`
                // is not run then, so a test should check that it was.
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            work(picker);
        });
    }

    SettingsServices services()
    {
        SettingsServices s;
        s.settings = &settings();
        s.l10n = &l10n;
        s.router = &router;
        s.history = store.get();
        s.permissions = &permissions;
        s.catalog = &catalog;
        s.icons = &icons;
        s.opener = &opener;
        s.scheduler = &indicatorScheduler;
        s.clock = &clock;
        s.tester = &tester;
        s.account = &account;
        s.clearPresenter = [this](const ClearHistoryDialog::Alert&) {
            ++clearQuestions;
            return -1;
        };
        // Reads pickedApps when called, so a test may set it after services().
        s.pickApps = [this] { return pickedApps; };
        return s;
    }

    // Declared first because members are built in order: defaults and catalog take paths from it.
    // It is also destroyed after them.
    QTemporaryDir m_apps;
    UserDefaults defaults{m_apps.filePath(QStringLiteral("defaults.json"))};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    SettingsRouter router;
    FakeAccessTrust trust{false};
    RecordingUrlOpener opener;
    Permissions permissions{trust, opener};
    ManualClock catalogClock;
    AppCatalog catalog{catalogClock, {m_apps.path()}, QStringLiteral("en_US")};
    AppIconCache icons{[this](const QString& id) -> std::optional<QIcon> {
        if (!catalog.location(id))
            return std::nullopt;
        return catalog.icon(id);
    }};
    ManualScheduler indicatorScheduler; // the scroll indicators hide on it
    RecordingTesterSwitch tester;
    FakeAccount account;
    std::optional<QStringList> pickedApps;
    int clearQuestions = 0;
};
