#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>

// A plain, borderless text button: the kit's back and skip links and an application's inline links.
class OKLinkButton : public QPushButton {
    Q_OBJECT
public:
    OKLinkButton(const QString& text, int pixelSize, const QColor& colour, std::function<void()> action,
                 QWidget* parent = nullptr);
};
