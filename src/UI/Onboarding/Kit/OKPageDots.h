#pragma once

#include <QWidget>

// One small dot per page, the current one in the accent colour.
class OKPageDots : public QWidget {
    Q_OBJECT
public:
    OKPageDots(int index, int count, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The colour of the dot at position, as drawn.
    QColor dotColour(int position) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
    int m_count;
};
