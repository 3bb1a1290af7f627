#pragma once

#include <QAbstractButton>

// The on/off switch of a settings row: a capsule with a round knob, accent-filled while on. It has no text
// of its own; its row names it.
class SettingsSwitch : public QAbstractButton {
public:
    explicit SettingsSwitch(bool on = false, QWidget* parent = nullptr);

    // Shows a value without reporting it as the user's (no toggled/clicked signals).
    void setValue(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
