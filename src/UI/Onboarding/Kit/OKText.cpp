/*
 * Builds a label from a set of options, choosing rich text only when extra line spacing is asked
 * for, and returns it without a parent for the caller to place in a layout.
 */
#include "UI/Onboarding/Kit/OKText.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

QLabel* OKText::label(const QString& text, const Options& options)
{
    auto* label = new QLabel;
    const QFont font = Style::systemFont(options.pixelSize, options.weight);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (options.lineSpacing > 0) {
        // The markup wants the whole line height, so a font spacing of 15 with 3 extra gives 18.
        const int lineHeight = QFontMetrics(font).lineSpacing() + options.lineSpacing;
        label->setTextFormat(Qt::RichText);
        // Escaping comes before the line breaks are put in, or the br tags would be escaped too.
        // The text is filled in last, so a %1 inside it stays as it is.
        label->setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                           .arg(lineHeight)
                           .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    }
    label->setWordWrap(options.wraps);
    label->setAlignment(options.centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    const bool dark = isDark(QApplication::palette());
    switch (options.tone) {
    case Tone::primary:
        Style::setTextColour(label, Style::label(dark));
        break;
    case Tone::secondary:
        Style::setTextColour(label, Style::secondaryLabel(dark));
        break;
    case Tone::tertiary:
        Style::setTextColour(label, Style::tertiaryLabel(dark));
        break;
    }
    return label;
}
