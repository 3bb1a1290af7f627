#pragma once

#include <QObject>

// Owns the start-up order of every subsystem and the work done at quit.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
};
