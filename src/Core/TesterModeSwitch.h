#pragma once

#include <QObject>

// What the tester-mode icon sees of the tester mode: whether it is on, and the switch itself.
class TesterModeSwitch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool enabled() const = 0;
    virtual void toggle() = 0;

signals:
    void enabledChanged(bool enabled);
};
