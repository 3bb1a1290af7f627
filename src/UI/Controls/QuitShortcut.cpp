/*
 * Watches key presses for the whole application through an event filter, ahead of the widgets they
 * are meant for. install needs an existing application object, which then owns the filter; later
 * calls do nothing.
 */
#include "UI/Controls/QuitShortcut.h"

#include <QCoreApplication>
#include <QKeyEvent>

QuitShortcut::QuitShortcut(std::function<void()> quit, QObject* parent)
    : QObject(parent), m_quit(quit ? std::move(quit) : [] { QCoreApplication::quit(); })
{
}

void QuitShortcut::install()
{
    static QuitShortcut* filter = nullptr;
    if (filter)
        return;
    filter = new QuitShortcut({}, QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

bool QuitShortcut::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but Ctrl+Shift+Q still fails the exact comparison.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Q && mods == Qt::ControlModifier) {
            // Queued, so the key event is finished before quit runs.
            QMetaObject::invokeMethod(
                this, [this] { m_quit(); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
