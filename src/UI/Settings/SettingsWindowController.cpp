/*
 * Owns the settings window's life. show() sets the router's tab, builds the window if there is
 * none and brings it forward. Closing deletes the window, which clears both guarded pointers, so
 * the next show() builds afresh.
 */
#include "UI/Settings/SettingsWindowController.h"

#include "Support/L10n.h"
#include "UI/Controls/MainScreen.h"
#include "UI/Controls/WindowFront.h"
#include "UI/Settings/BlendScroller.h"
#include "UI/Settings/SettingsRouter.h"
#include "UI/Settings/SettingsView.h"

#include <QTimer>
#include <QVBoxLayout>

SettingsWindowController::SettingsWindowController(SettingsServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    connect(m_services.l10n, &L10n::languageChanged, this, &SettingsWindowController::retitle);
}

SettingsWindowController::~SettingsWindowController()
{
    // The window has no parent, so nothing else would delete it here; after a close the pointer is
    // null and the delete does nothing.
    delete m_window.data();
}

namespace {
// Not owned: setShared() stores just the address, and after setShared(nullptr) a call of shared()
// ends the program.
SettingsWindowController* g_shared = nullptr;
} // namespace

SettingsWindowController& SettingsWindowController::shared()
{
    if (!g_shared)
        qFatal("SettingsWindowController::shared() before the application registered one");
    return *g_shared;
}

void SettingsWindowController::setShared(SettingsWindowController* controller)
{
    g_shared = controller;
}

void SettingsWindowController::show(std::optional<SettingsTab> tab)
{
    // Done before build(), so a new view starts on the wanted pane; an open one follows the
    // router's signal.
    if (tab)
        m_services.router->setSelectedTab(*tab);
    if (!m_window)
        build();
    WindowFront::bring(*m_window);
    // After the view has made its scroll areas.
    QTimer::singleShot(0, m_window, [window = m_window, scheduler = m_services.scheduler] {
        // The window is the timer's context object, so the call is dropped if the window is
        // deleted first.
        BlendScroller::forceOverlayScrollers(window, *scheduler);
    });
}

void SettingsWindowController::build()
{
    auto* window = new QWidget(nullptr, Qt::Window);
    // Closing gives the whole window back; the router keeps the pane.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("SettingsWindow"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view copies the services, so a tester, account or updater set later appears from the
    // next window on.
    m_view = new SettingsView(m_services, window);
    layout->addWidget(m_view);
    window->setMinimumSize(minimumWidth, minimumHeight);
    window->resize(initialWidth, initialHeight);
    if (const std::optional<QRect> screen = MainScreen::visibleFrame()) {
        // On a free area of 1440 by 900 at the origin, the window lands at (340, 190). Without a
        // screen the placement is left to the window system.
        QRect frame(QPoint(), QSize(initialWidth, initialHeight));
        frame.moveCenter(screen->center());
        window->move(frame.topLeft());
    }
    m_window = window;
    // Only after m_window is set, as retitle() does nothing without it.
    retitle();
}

void SettingsWindowController::retitle()
{
    if (m_window)
        m_window->setWindowTitle(m_services.l10n->string(QStringLiteral("settings.title")));
}
