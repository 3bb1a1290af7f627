#pragma once

#include <QPushButton>

#include <functional>

// The page's main button: filled with the accent colour, as wide as the footer, 36 points high.
class OKPrimaryButton : public QPushButton {
    Q_OBJECT
public:
    OKPrimaryButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    // The filled, accent-tinted look of a prominent button, for buttons of any size.
    static void applyProminentLook(QPushButton& button, int pixelSize, QFont::Weight weight, int cornerRadius);
};
