#pragma once

#include <QObject>

#include <functional>

// Ctrl+Q quits from any of the application's windows (there is no global menu bar to carry it).
class QuitShortcut : public QObject {
    Q_OBJECT
public:
    // quit runs on a later turn of the loop; the default ends the application.
    explicit QuitShortcut(std::function<void()> quit = {}, QObject* parent = nullptr);
    // Installs one filter, with the default action, on the application object.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_quit;
};
