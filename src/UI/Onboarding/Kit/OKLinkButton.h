#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>

// A plain, borderless text button: the kit's back and skip links and an application's inline links. Its text
// takes one line where it fits and wraps, centred, where it is wider than the room it is given.
class OKLinkButton : public QPushButton {
    Q_OBJECT
public:
    OKLinkButton(const QString& text, int pixelSize, const QColor& colour, std::function<void()> action,
                 QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
