#include "UI/Controls/KeyEquivalent.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyEquivalent::KeyEquivalent(Qt::Key key, std::function<void()> action, QObject* parent)
    : QObject(parent), m_key(key), m_action(std::move(action))
{
}

void KeyEquivalent::install(Qt::Key key, std::function<void()> action)
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new KeyEquivalent(key, std::move(action), app));
}

bool KeyEquivalent::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == m_key && mods == Qt::ControlModifier) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // An open menu (the tray's) closes first, as after a chosen item: a popup menu's own items
                    // take no key equivalents.
                    if (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                    m_action();
                },
                Qt::QueuedConnection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
