#pragma once

#include <QAbstractButton>

// A switch-style toggle: a capsule that is accent-filled when on, with a round knob.
class OKSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit OKSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
