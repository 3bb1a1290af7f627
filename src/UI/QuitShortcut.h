#pragma once

#include <QObject>

// Ctrl+Q quits from any of the application's windows (there is no global menu bar to carry it).
class QuitShortcut : public QObject {
    Q_OBJECT
public:
    explicit QuitShortcut(QObject* parent = nullptr);
    // Installs one filter on the application object.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
