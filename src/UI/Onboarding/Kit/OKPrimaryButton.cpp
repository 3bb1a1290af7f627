#include "UI/Onboarding/Kit/OKPrimaryButton.h"

#include "UI/Controls/Style.h"
#include "UI/Onboarding/Kit/OKTheme.h"

OKPrimaryButton::OKPrimaryButton(const QString& title, std::function<void()> action, QWidget* parent)
    : QPushButton(title, parent)
{
    applyProminentLook(*this, 13, QFont::Medium, 8);
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // In a dialog this lets Enter press the button.
    setDefault(true);
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

void OKPrimaryButton::applyProminentLook(QPushButton& button, int pixelSize, QFont::Weight weight, int cornerRadius)
{
    button.setFont(Style::systemFont(pixelSize, weight));
    button.setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click does not move the keyboard.
    button.setFocusPolicy(Qt::TabFocus);
    const QColor accent = OKTheme::accent();
    button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
                                        " padding: 0 10px; }"
                                        "QPushButton:hover { background: %3; }"
                                        "QPushButton:pressed { background: %4; }"
                                        "QPushButton:focus { outline: none; }")
                             .arg(accent.name())
                             .arg(cornerRadius)
                             .arg(accent.lighter(110).name(), accent.darker(115).name()));
}
