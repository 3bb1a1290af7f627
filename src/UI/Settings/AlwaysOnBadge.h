#pragma once

#include <QLabel>

// A small green capsule that says a protection cannot be switched off.
class AlwaysOnBadge : public QLabel {
public:
    explicit AlwaysOnBadge(const QString& text, QWidget* parent = nullptr);

    static QColor colour(); // sRGB (5, 150, 105)

protected:
    void paintEvent(QPaintEvent* event) override;
};
