/*
 * Builds a row from left to right: optional symbol, key caps, then a wrapping label that takes the
 * remaining width.
 */
#include "UI/Onboarding/Kit/OKHintRow.h"

#include "UI/Controls/Symbols.h"
#include "UI/Onboarding/Kit/OKKeycap.h"
#include "UI/Onboarding/Kit/OKText.h"
#include "UI/Onboarding/Kit/OKTheme.h"

#include <QHBoxLayout>
#include <QLabel>

OKHintRow::OKHintRow(const QStringList& keys, const std::optional<QString>& icon, const QString& label, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (icon) {
        auto* symbol = new QLabel;
        symbol->setObjectName(QStringLiteral("icon"));
        // Colour and pixel ratio are resolved here, once; a later change of either needs a new
        // row.
        symbol->setPixmap(Symbols::pixmap(*icon, 13, QFont::Normal, OKTheme::accent(), devicePixelRatioF()));
        symbol->setAlignment(Qt::AlignCenter);
        // A fixed column lines up what follows across rows with icons, however wide each symbol
        // is.
        symbol->setFixedWidth(24);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    for (const QString& key : keys)
        row->addWidget(new OKKeycap(key), 0, Qt::AlignVCenter);
    QLabel* text = OKText::label(label, {.pixelSize = 12, .tone = OKText::Tone::secondary, .wraps = true});
    row->addWidget(text, 1, Qt::AlignVCenter);
}
