/*
 * Strips a push button down to coloured text that runs the given action when clicked.
 */
#include "UI/Onboarding/Kit/OKLinkButton.h"

#include "UI/Controls/Style.h"

OKLinkButton::OKLinkButton(const QString& text, int pixelSize, const QColor& colour, std::function<void()> action,
                           QWidget* parent)
    : QPushButton(text, parent)
{
    setFont(Style::systemFont(pixelSize));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // HexArgb carries the colour's alpha into the style sheet; the default name format would drop
    // it.
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }")
                      .arg(colour.name(QColor::HexArgb)));
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}
