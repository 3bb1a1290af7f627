#pragma once

#include <QWidget>

// A thin separator in the primary colour at 8 %, horizontal or vertical, following the appearance.
class Hairline : public QWidget {
public:
    explicit Hairline(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
