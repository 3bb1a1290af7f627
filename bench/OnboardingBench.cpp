// The onboarding window: its first showing (built, laid out and exposed), a page change (the new page and
// footer drawn and painted) and the permission page's one-second poll while it waits.
#include "Core/AppSettings.h"
#include "Core/Permissions.h"
#include "Core/UsageSink.h"
#include "Platform/LoginItem.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "UI/Onboarding/Kit/OKRootView.h"
#include "UI/Onboarding/Kit/OnboardingKitController.h"
#include "UI/Onboarding/OnboardingWindowController.h"
#include "support/FakeAccessTrust.h"
#include "support/RecordingUrlOpener.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {
class NoSink final : public UsageSink {
public:
    void record(const QString&, const QVariantMap&) override {}
    void clearQueue() override {}
};

struct Onboarding {
    explicit Onboarding(bool trusted) : trust(trusted) {}

    OKRootView& root() { return *controller.kit()->rootView(); }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    XdgLoginItem loginItem{QStringLiteral("/bin/true"), dir.filePath(QStringLiteral("autostart"))};
    NoSink sink;
    AppSettings settings{defaults, loginItem, sink};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    FakeAccessTrust trust;
    RecordingUrlOpener opener;
    Permissions permissions{trust, opener};
    OnboardingWindowController controller{settings, l10n, permissions};
};

// From the launch decision's call to a window that is on screen with its first page painted.
void BM_OnboardingFirstShowing(benchmark::State& state)
{
    Onboarding onboarding(true);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        onboarding.controller.show(false);
        QWidget* window = onboarding.controller.kit()->window();
        while (!(window->windowHandle() && window->windowHandle()->isExposed()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window->repaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OnboardingFirstShowing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Forward through the four pages and back again, each change drawn and painted.
void BM_OnboardingPageChange(benchmark::State& state)
{
    Onboarding onboarding(true);
    onboarding.controller.show(false);
    QWidget* window = onboarding.controller.kit()->window();
    int direction = 1;
    for (auto _ : state) {
        OKRootView& root = onboarding.root();
        if (root.index() == 3)
            direction = -1;
        else if (root.index() == 0)
            direction = 1;
        if (direction > 0)
            root.advance();
        else
            root.backButton()->click();
        window->repaint();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OnboardingPageChange)->Unit(benchmark::kMillisecond);

// One tick of the poll on the permission page while it waits: the trust asked; the page is drawn again only
// when the answer changes, which ends the wait.
void BM_OnboardingPermissionTick(benchmark::State& state)
{
    Onboarding onboarding(false);
    onboarding.controller.show(true);
    for (auto _ : state) {
        onboarding.root().onTick();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OnboardingPermissionTick)->Unit(benchmark::kMicrosecond);
} // namespace
