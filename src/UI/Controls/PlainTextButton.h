#pragma once

#include <QAbstractButton>
#include <QColor>

// A text button in the plain style: only its title, in a colour of its own (a link's accent), with no bezel.
// It takes the keyboard focus by Tab and shows it with the focus ring, for which it keeps a small margin.
class PlainTextButton : public QAbstractButton {
public:
    PlainTextButton(const QColor& colour, const QFont& font, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int margin = 3; // around the title, room for the focus ring

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
