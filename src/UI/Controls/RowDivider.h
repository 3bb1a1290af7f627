#pragma once

#include <QWidget>

// The hairline between two rows of a card, starting 16 in from the card's edge, in line with the rows' text.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
