/*
 * Stacks a bold, centred 17-pixel title over an optional smaller body in the secondary tone; both
 * wrap.
 */
#include "UI/Onboarding/Kit/OKStepHeader.h"

#include "UI/Onboarding/Kit/OKText.h"

#include <QLabel>
#include <QVBoxLayout>

OKStepHeader::OKStepHeader(const QString& title, const std::optional<QString>& body, QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 6);
    stack->setSpacing(6);
    stack->addWidget(OKText::label(title, {.pixelSize = 17, .weight = QFont::Bold, .centred = true, .wraps = true}));
    // Only an absent body is skipped; an empty string still adds a label.
    if (body)
        stack->addWidget(OKText::label(
            *body,
            {.pixelSize = 12, .tone = OKText::Tone::secondary, .centred = true, .wraps = true, .lineSpacing = 3}));
}
