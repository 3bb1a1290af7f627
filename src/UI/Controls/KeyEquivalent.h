#pragma once

#include <QObject>

#include <functional>

// Ctrl and a key act from any of the application's windows: there is no global menu bar to carry the
// menus' key equivalents (Ctrl+Q quits, Ctrl+, opens the settings).
class KeyEquivalent : public QObject {
    Q_OBJECT
public:
    // action runs on a later turn of the loop, never inside the key event's own handling.
    KeyEquivalent(Qt::Key key, std::function<void()> action, QObject* parent = nullptr);
    // Installs one on the application object, for the rest of the run.
    static void install(Qt::Key key, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Key m_key;
    std::function<void()> m_action;
};
