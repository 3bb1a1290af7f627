/*
 * Builds the kit's labels and picks one of two ways to draw them. Wrapping text without extra line
 * spacing goes to a QLabel subclass that breaks its own lines; text with extra spacing becomes
 * rich text in an ordinary QLabel, with the line height given in the markup. The subclass measures
 * and paints through one layout routine, so the height it promises to a layout matches the lines
 * it draws.
 */
#include "UI/Onboarding/Kit/OKText.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// A wrapping plain text that breaks at word boundaries and, only where one word alone is wider than the line
// (a German compound beside three key caps), inside the word, rather than letting it run past the edge.
class BreakingLabel final : public QLabel {
public:
    // As narrow as its widest character.
    QSize minimumSizeHint() const override
    {
        QTextLayout layout;
        // A width of 1 leaves no room for two characters side by side, so the widest line is the
        // widest character.
        layOut(layout, 1);
        qreal widest = 0;
        for (int i = 0; i < layout.lineCount(); ++i)
            widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
        return QSize(int(std::ceil(widest)), fontMetrics().height()) + margins();
    }
    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        // The margins come off the width before the text is laid out and go back onto the height.
        // paintEvent lays out in contentsRect, which is the same width, so the line breaks agree.
        // The floor of 1 covers widths smaller than the margins.
        return layOut(layout, std::max(width - margins().width(), 1)) + margins().height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QTextLayout layout;
        const QRect area = contentsRect();
        const int height = layOut(layout, area.width());
        QPainter painter(this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        // Spare height is split only for vertically centred labels: text 30 high in an area of 40
        // starts 5 down. Otherwise it starts at the top.
        const int top = alignment() & Qt::AlignVCenter ? (area.height() - height) / 2 : 0;
        layout.draw(&painter, QPointF(area.left(), area.top() + top));
    }

private:
    QSize margins() const
    {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), m.top() + m.bottom()};
    }
    // Lays the text out in lines of the given width; the height of all lines.
    int layOut(QTextLayout& layout, int width) const
    {
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setText(text());
        layout.setFont(font());
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return int(std::ceil(y));
    }
};
} // namespace

QLabel* OKText::label(const QString& text, const Options& options)
{
    // Text with extra line spacing must not go to BreakingLabel, which would paint the markup as
    // literal characters.
    auto* label = options.wraps && options.lineSpacing <= 0 ? new BreakingLabel : new QLabel;
    const QFont font = Style::systemFont(options.pixelSize, options.weight);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (options.lineSpacing > 0) {
        const int lineHeight = QFontMetrics(font).lineSpacing() + options.lineSpacing;
        label->setTextFormat(Qt::RichText);
        // Escaping comes before the newline replacement, or the inserted break tags would be
        // escaped too. The text is filled in last, so a %1 inside it is left alone.
        label->setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                           .arg(lineHeight)
                           .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    } else {
        // Set explicitly because QLabel's automatic detection could take some texts for markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    }
    // Word wrap also marks the label's size policy as height-for-width, which makes layouts ask
    // for heightForWidth.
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
