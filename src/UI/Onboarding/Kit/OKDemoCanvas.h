#pragma once

#include <QWidget>

// A blue-to-violet rounded panel of fixed height, as wide as available, with content laid on top.
class OKDemoCanvas : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of content.
    OKDemoCanvas(qreal height, QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
