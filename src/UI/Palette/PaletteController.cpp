#include "UI/Palette/PaletteController.h"

#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"
#include "Core/UsageSink.h"
#include "Platform/Clock.h"
#include "Platform/KeyMapping.h"
#include "Platform/Workspace.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "UI/Controls/MainScreen.h"
#include "UI/Palette/HUDToast.h"
#include "UI/Palette/PaletteModel.h"
#include "UI/Palette/PalettePanel.h"
#include "UI/Palette/PasteResultEvent.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QWindow>

#include <cmath>

namespace {
// The modifiers that the key table compares exactly. Caps Lock is no Qt modifier: the platform reads it
// from the event's native state.
enum Modifier : unsigned {
    shift = 1u << 0,
    command = 1u << 1, // Ctrl
    option = 1u << 2,  // Alt
    control = 1u << 3, // Meta (Super)
    numericPad = 1u << 4,
    capsLock = 1u << 5,
};

// Folds the event's modifiers into one number so that handle() can compare whole chords with ==.
// Ctrl+Shift gives 2 + 1 = 3, which differs from command alone.
unsigned modifiersOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    unsigned out = 0;
    if (m & Qt::ShiftModifier)
        out |= shift;
    if (m & Qt::ControlModifier)
        out |= command;
    if (m & Qt::AltModifier)
        out |= option;
    if (m & Qt::MetaModifier)
        out |= control;
    if (m & Qt::KeypadModifier)
        out |= numericPad;
    if (KeyMapping::capsLockOn(event.nativeModifiers()))
        out |= capsLock;
    return out;
}

// The ANSI key codes of the main-row digits, by digit.
const QHash<quint32, int> digitKeyCodes{{18, 1}, {19, 2}, {20, 3}, {21, 4}, {23, 5},
                                        {22, 6}, {26, 7}, {28, 8}, {25, 9}};

// The digit of the main-row key pressed, 1 to 9, by its place on the keyboard rather than what the layout
// types there (AZERTY types & é " … without Shift); 0 for any other key.
int digitOf(const QKeyEvent& event)
{
    const auto code = KeyMapping::digitRowKeyCode(event.nativeScanCode());
    // QHash::value() gives 0 for a code that is not in the table, the same answer as for no code.
    return code ? digitKeyCodes.value(*code) : 0;
}

bool isInside(QObject* object, const QWidget* window)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Qt also delivers key events to the QWindow, which is no QWidget. The failed cast skips that
    // delivery, so a key is not handled there before it reaches the widget.
    return widget && widget->window() == window;
}
} // namespace

PaletteController::PaletteController(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_model(std::make_unique<PaletteModel>(m_deps.history, m_deps.clock))
{
}

PaletteController::~PaletteController()
{
    if (m_clockTimer)
        m_deps.scheduler.cancel(*m_clockTimer);
    // The application-wide filter and the timer both lead back to this object, so they are removed
    // before the panel is deleted.
    if (m_keyMonitor)
        qApp->removeEventFilter(this);
    disconnect(m_resignObserver);
    delete m_panel;
}

PalettePanel* PaletteController::panel() const
{
    return m_panel;
}

bool PaletteController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

QRect PaletteController::placement(const QRect& v)
{
    // Screen coordinates grow downwards here: the centre lies 38 % of the height below the top.
    const int x = int(std::lround(v.x() + v.width() / 2.0 - PalettePanel::kWidth / 2.0));
    // For a frame 1000 high that starts at y = 0, the panel's centre lands at 380, and half the
    // panel height is then taken off to get the top edge.
    const int y = int(std::lround(v.y() + 0.38 * v.height() - PalettePanel::kHeight / 2.0));
    return {x, y, PalettePanel::kWidth, PalettePanel::kHeight};
}

PalettePanel& PaletteController::ensurePanel()
{
    if (!m_panel) {
        m_panel = new PalettePanel;
        if (m_deps.makeContent)
            m_panel->setContent(m_deps.makeContent(*m_model));
    }
    return *m_panel;
}

void PaletteController::show(const QString& trigger)
{
    const double start = m_deps.clock.uptime();
    PalettePanel& panel = ensurePanel();

    // The window in front keeps its place in spirit: it gets the keyboard back when the palette closes.
    if (!(panel.isVisible() && panel.isActiveWindow())) {
        const auto active = m_deps.workspace.activeWindow();
        m_previousWindow = active && *active != quint32(panel.winId()) ? active : std::nullopt;
    }

    m_model->setQuery(QString());
    m_model->setSearchUsedThisSession(false);
    m_model->setFilter(PaletteModel::Filter::all());
    m_model->setFocusRequestID(m_model->focusRequestID() + 1);

    const auto frame = m_deps.visibleFrame ? m_deps.visibleFrame() : MainScreen::focusedVisibleFrame(&m_deps.workspace);
    if (frame)
        panel.setGeometry(placement(*frame));

    panel.show();
    panel.raise();
    panel.activateWindow();

    installKeyMonitor();
    installResignObserver();
    startClock();

    const int draw = m_deps.drawSample ? m_deps.drawSample() : int(QRandomGenerator::system()->bounded(10));
    if (draw == 0) {
        const int ms = int((m_deps.clock.uptime() - start) * 1000.0);
        m_pendingOpenSample = OpenSample{trigger, int(m_model->visible().size()), ms};
    } else {
        m_pendingOpenSample.reset();
    }
}

void PaletteController::close()
{
    // Each part is guarded and cleared, so a second close() records nothing and cancels nothing
    // twice.
    if (m_pendingOpenSample) {
        sink().record(QStringLiteral("palette.open"),
                      {
                          {QStringLiteral("trigger"), m_pendingOpenSample->trigger},
                          {QStringLiteral("items"), m_pendingOpenSample->items},
                          {QStringLiteral("searchUsed"), m_model->searchUsedThisSession()},
                          {QStringLiteral("ms"), m_pendingOpenSample->ms},
                          {QStringLiteral("sample"), 10},
                      });
        m_pendingOpenSample.reset();
    }
    if (m_clockTimer) {
        m_deps.scheduler.cancel(*m_clockTimer);
        m_clockTimer.reset();
    }
    if (m_keyMonitor) {
        qApp->removeEventFilter(this);
        m_keyMonitor = false;
    }
    disconnect(m_resignObserver);
    m_resignObserver = {};

    if (!m_panel)
        return;
    // Only a palette that still has the keyboard hands it back; after a click elsewhere the clicked
    // window keeps it.
    const bool hadKeyboard = m_panel->isVisible() && m_panel->isActiveWindow();
    m_panel->hide();
    // hadKeyboard is read before hide(), since a hidden panel is no longer active.
    if (hadKeyboard && m_previousWindow)
        m_deps.workspace.activate(*m_previousWindow);
    m_previousWindow.reset();
}

void PaletteController::installKeyMonitor()
{
    if (m_keyMonitor)
        return;
    qApp->installEventFilter(this);
    m_keyMonitor = true;
}

void PaletteController::installResignObserver()
{
    disconnect(m_resignObserver);
    QWindow* window = m_panel->windowHandle();
    if (!window)
        return;
    m_resignObserver = connect(window, &QWindow::activeChanged, this, [this, window] {
        if (window->isActive())
            return;
        // Decided by the state on that later turn: Qt on X11 can report a deactivation that the same batch of
        // events undoes (its wait for a FocusIn after a window of ours lost the keyboard can run out after the
        // palette was shown again, right before the window manager's FocusIn). Closing then would hide the
        // palette the user is typing in.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && !m_panel->windowHandle()->isActive())
                    close();
            },
            Qt::QueuedConnection);
    });
}

void PaletteController::startClock()
{
    m_model->setNow(m_deps.clock.now());
    // A timer that is already running is kept, so repeated openings do not start a second chain of
    // ticks.
    if (!m_clockTimer)
        m_clockTimer = m_deps.scheduler.after(kClockIntervalMs, [this] { tick(); });
}

void PaletteController::tick()
{
    // The scheduled task fires once, so each tick arranges the next one; close() breaks the chain
    // by cancelling the stored id.
    m_clockTimer = m_deps.scheduler.after(kClockIntervalMs, [this] { tick(); });
    m_model->setNow(m_deps.clock.now());
}

bool PaletteController::eventFilter(QObject* watched, QEvent* event)
{
    // A true result from handle() stops the event here; on false it goes on to the focused widget,
    // for instance as typing.
    if (event->type() == QEvent::KeyPress && isVisible() && isInside(watched, m_panel))
        return handle(static_cast<const QKeyEvent&>(*event));
    return QObject::eventFilter(watched, event);
}

bool PaletteController::handle(const QKeyEvent& event)
{
    const unsigned m = modifiersOf(event);
    const int key = event.key();

    if (m == command) {
        if (const int n = digitOf(event)) {
            if (n <= m_model->visible().size())
                confirmAt(n - 1, false, false);
            return true;
        }
    }

    const auto selected = m_model->selectedItem();
    switch (key) {
    case Qt::Key_Up:
        m_model->moveSelection(-1);
        return true;
    case Qt::Key_Down:
        m_model->moveSelection(+1);
        return true;
    case Qt::Key_P:
        if (m == control) {
            m_model->moveSelection(-1);
            return true;
        }
        if (m == command) {
            if (selected)
                m_deps.history.togglePin(selected->id);
            return true;
        }
        return false;
    case Qt::Key_N:
        if (m == control) {
            m_model->moveSelection(+1);
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected)
            confirm(*selected, m == command, m == option);
        return true;
    case Qt::Key_Backspace:
        if (m != command)
            return false;
        if (selected) {
            m_deps.history.deleteItem(selected->id);
            m_model->refresh(true);
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_model->cycleFilter(!(m & shift));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!m_model->query().isEmpty())
            return false;
        m_model->cycleFilter(key == Qt::Key_Right);
        return true;
    case Qt::Key_Escape:
        if (!m_model->query().isEmpty())
            m_model->setQuery(QString());
        else
            close();
        return true;
    case Qt::Key_V:
        // The hot key reaches the palette as an ordinary key when the global grab is not ours. Held down, it
        // is one press: its repeats do nothing.
        if (m == (command | shift)) {
            if (!event.isAutoRepeat())
                close();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void PaletteController::confirmAt(int position, bool copyOverride, bool plainOverride)
{
    // Copied out of the list, so the entry stays valid whatever happens to the model's rows during
    // confirm().
    const ClipItem item = m_model->visible().at(position);
    confirm(item, copyOverride, plainOverride);
}

void PaletteController::confirm(const ClipItem& item, bool copyOverride, bool plainOverride)
{
    const bool plain = plainOverride != m_deps.settings.alwaysPlainText();
    const bool copy = copyOverride != m_deps.settings.copyInsteadOfPaste();

    // Where the entry stands in the palette's list. The model keeps its last list and query while the
    // palette is closed, so a pick from the menu or the companion reports what the last opening left.
    int index = -1;
    const auto& visible = m_model->visible();
    for (qsizetype i = 0; i < visible.size(); ++i)
        if (visible[i].id == item.id) {
            index = int(i);
            break;
        }
    const bool viaSearch = !m_model->query().isEmpty();

    close();

    if (copy) {
        m_deps.copy(item, plain);
        if (m_deps.settings.moveToTopOnPaste())
            m_deps.history.touch(item.id);
        m_deps.toast.show(KeyNames::string(m_deps.l10n, QStringLiteral("toast.copied")));
        return;
    }

    QPointer<PaletteController> self(this);
    m_deps.paste(item, plain, [self, item, index, viaSearch](bool pasted) {
        if (!self)
            return;
        self->recordPasteResult(item, pasted, index, viaSearch);
        if (!pasted)
            self->m_deps.toast.show(KeyNames::string(self->m_deps.l10n, QStringLiteral("toast.copiedManualPaste")));
    });
}

void PaletteController::recordPasteResult(const ClipItem& item, bool pasted, int index, bool viaSearch)
{
    PasteResultEvent result;
    result.ok = pasted;
    const auto front = m_deps.workspace.frontmostApplication();
    // A missing and an empty identifier are both recorded as "?", so the event has a target in
    // each case.
    result.targetApp = front && front->bundleIdentifier && !front->bundleIdentifier->isEmpty()
                           ? *front->bundleIdentifier
                           : QStringLiteral("?");
    result.kind = item.kind;
    result.byteSize = item.byteSize;
    // The age at the time of the result, in seconds with fractions: 1500 ms becomes 1.5.
    result.ageSeconds = double(item.createdAt.msecsTo(m_deps.clock.now())) / 1000.0;
    result.index = index;
    result.viaSearch = viaSearch;
    sink().record(QStringLiteral("paste.result"), result.properties());
}

UsageSink& PaletteController::sink() const
{
    return m_deps.sink;
}
