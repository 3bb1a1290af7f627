#pragma once

#include <QWidget>

// The application's icon, drawn at size × 1024/824 so that the artwork (which leaves a margin inside its
// canvas) fills a frame of size × size; it may reach past that frame.
class OKAppIcon : public QWidget {
    Q_OBJECT
public:
    explicit OKAppIcon(qreal size, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};
