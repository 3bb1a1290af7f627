/*
 * Lays out a 92-point icon above a bold 20-pixel title and a 12-pixel body, all centred, with
 * fixed extra room above and below.
 */
#include "UI/Onboarding/Kit/OKWelcomeHeader.h"

#include "UI/Onboarding/Kit/OKAppIcon.h"
#include "UI/Onboarding/Kit/OKText.h"

#include <QLabel>
#include <QVBoxLayout>

OKWelcomeHeader::OKWelcomeHeader(const QString& title, const QString& body, QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addSpacing(10);
    stack->addWidget(new OKAppIcon(92), 0, Qt::AlignHCenter);
    // A nested layout keeps title and body 8 apart, closer than the 14 of the outer stack.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(OKText::label(title, {.pixelSize = 20, .weight = QFont::Bold, .centred = true, .wraps = true}));
    texts->addWidget(OKText::label(
        body, {.pixelSize = 12, .tone = OKText::Tone::secondary, .centred = true, .wraps = true, .lineSpacing = 3}));
    stack->addLayout(texts);
    stack->addSpacing(26);
}
