/*
 * Draws one history entry into a rectangle: a thumbnail at the left, then icon, badge and pin from
 * the right edge inwards, and the title over the age in what remains. paint does the layout and
 * leaves the square at the left to paintThumb, which chooses between a colour swatch, a cropped
 * image and a tinted symbol. The trailing elements come before the text because the room they take
 * sets the width at which title and age are cut short.
 */
#include "UI/Palette/PaletteRow.h"

#include "Core/HistoryStore.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "Support/LocalizedDates.h"
#include "Support/Theme.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"
#include "UI/Palette/ClipKindStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadX = 9;
constexpr int kPadY = 6;
constexpr int kSpacing = 9;
constexpr int kMinSpacer = 4;
constexpr int kIconSide = 16;
constexpr qreal kCorner = 8;
constexpr qreal kThumbCorner = 6;

QColor white(qreal opacity)
{
    QColor c(255, 255, 255);
    c.setAlphaF(float(opacity));
    return c;
}

QColor withAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void drawSymbol(QPainter& painter, const QRectF& box, const QString& name, qreal pointSize, QFont::Weight weight,
                const QColor& colour)
{
    // The pixmap is requested at the target device's pixel ratio so it stays sharp on high-density
    // screens; 1.0 stands in when the painter has no device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = Symbols::pixmap(name, pointSize, weight, colour, ratio);
    if (pixmap.isNull())
        return;
    // Centring needs the size in logical units; the raw pixel size would be off by the pixel
    // ratio.
    const QSizeF size = pixmap.deviceIndependentSize();
    painter.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), pixmap);
}
} // namespace

// The item is held by reference, so it must outlive the row; the time is copied.
PaletteRow::PaletteRow(const ClipItem& item, int index, bool isSelected, const QDateTime& now)
    : m_item(item), m_index(index), m_isSelected(isSelected), m_now(now)
{
}

QString PaletteRow::ageText(const L10n& l10n, const LocalizedDates& dates) const
{
    const qint64 ms = m_item.createdAt.msecsTo(m_now);
    if (ms < 10'000)
        return l10n.string(QStringLiteral("palette.justNow"));
    return dates.relative(m_item.createdAt, m_now);
}

std::optional<QString> PaletteRow::badgeText(AppLanguage language) const
{
    // Indexes 0 to 8 become the digits 1 to 9.
    if (m_index < 0 || m_index > 8)
        return std::nullopt;
    return KeyNames::native(QStringLiteral("⌘") + QString::number(m_index + 1), language);
}

QColor PaletteRow::swatchColour(const std::optional<QString>& colorHex)
{
    const QColor grey(0x88, 0x88, 0x88);
    if (!colorHex || colorHex->isEmpty())
        return grey;
    QStringView digits = QStringView(*colorHex).mid(1);
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return grey;
    quint64 value = 0;
    for (const QChar c : digits) {
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        // The test comes before the shift: a value above the limit has its top four bits in use
        // and would lose them. Sixteen significant digits still fit, a seventeenth gives grey, and
        // leading zeros cost nothing.
        if (d < 0 || value > (~quint64(0) >> 4))
            return grey;
        value = (value << 4) | quint64(d);
    }
    // For "#3366CC" the value is 0x3366CC, which splits into red 51, green 102 and blue 204.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

void PaletteRow::paintThumb(QPainter& painter, const QRect& rect, HistoryStore& store, bool dark) const
{
    const QRectF box(rect);
    if (m_item.kind == ClipKind::color) {
        painter.fillPath(rounded(box, kThumbCorner), swatchColour(m_item.colorHex));
        painter.setPen(QPen(Style::primary(dark, 0.15), 0.5));
        painter.setBrush(Qt::NoBrush);
        // The 0.5-wide pen straddles its path, so an inset of 0.25 puts the outline's outer edge
        // on the swatch's edge.
        painter.drawPath(rounded(box.adjusted(0.25, 0.25, -0.25, -0.25), kThumbCorner - 0.25));
        return;
    }
    if (m_item.kind == ClipKind::image) {
        // An image entry without a usable thumbnail falls through to the tinted symbol below.
        if (const std::optional<QImage> thumb = store.thumbnail(m_item); thumb && !thumb->isNull()) {
            // Fill the square, keeping the aspect ratio: crop the longer side around the centre.
            const QSizeF source = thumb->size();
            // The larger ratio wins, so the picture covers the box. A 200 × 100 image in a 30 × 30
            // box gives max(0.15, 0.3) = 0.3; the cut is 100 × 100 and starts at x = 50, y = 0.
            const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
            const QSizeF cut(box.width() / scale, box.height() / scale);
            const QRectF from((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2, cut.width(),
                              cut.height());
            // The clip and the smoothing hint must not reach the rest of the row, hence the save
            // and restore.
            painter.save();
            painter.setClipPath(rounded(box, kThumbCorner));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(box, *thumb, from);
            painter.restore();
            return;
        }
    }
    const QColor tint = ClipKindStyle::tint(m_item.kind);
    painter.fillPath(rounded(box, kThumbCorner), withAlpha(tint, 0.16));
    drawSymbol(painter, box, ClipKindStyle::symbol(m_item.kind), 12, QFont::Medium, tint);
}

void PaletteRow::paint(QPainter& painter, const QRect& rect, const PaletteSources& sources, bool dark) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isSelected)
        painter.fillPath(rounded(QRectF(rect), kCorner), Theme::accent());

    const QRect inner = rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    // QRect's centre rounds down for an even height, which the + 1 in the lines below makes up
    // for. In a row from 0 to 41, inner spans 6 to 35 and midY is 20, so the thumbnail starts at
    // 20 - 15 + 1 = 6.
    const int midY = inner.center().y();
    paintThumb(painter, QRect(inner.left(), midY - thumbSide / 2 + 1, thumbSide, thumbSide), sources.store, dark);

    // Trailing elements, laid out from the right edge.
    int right = inner.right() + 1;
    if (const std::optional<QIcon> icon = sources.icons.icon(m_item.sourceAppBundleID)) {
        icon->paint(&painter, QRect(right - kIconSide, midY - kIconSide / 2 + 1, kIconSide, kIconSide));
        // right moves inwards only for elements that are drawn, so a missing icon, badge or pin
        // leaves no gap.
        right -= kIconSide + kSpacing;
    }
    if (const std::optional<QString> badge = badgeText(sources.l10n.language())) {
        const QFont font = Style::systemFont(9, QFont::Medium);
        const int width = QFontMetrics(font).horizontalAdvance(*badge);
        painter.setFont(font);
        painter.setPen(m_isSelected ? white(0.7) : Style::tertiaryLabel(dark));
        painter.drawText(QRect(right - width, inner.top(), width, inner.height()), Qt::AlignCenter, *badge);
        right -= width + kSpacing;
    }
    if (m_item.pinned) {
        const int side = Symbols::side(9);
        drawSymbol(painter, QRectF(right - side, inner.top(), side, inner.height()), QStringLiteral("pin.fill"), 9,
                   QFont::Normal, m_isSelected ? white(0.85) : Theme::accent());
        right -= side + kSpacing;
    }

    // Title over age, centred on the row; both give way to the trailing elements.
    const int textLeft = inner.left() + thumbSide + kSpacing;
    // In a row 280 wide with nothing at the trailing edge, right is 271 and textLeft 48, which
    // leaves 271 - 4 - 9 - 48 = 210. The lower bound of 0 guards against a row too narrow for its
    // trailing elements.
    const int textWidth = std::max(0, right - kMinSpacer - kSpacing - textLeft);
    const QFont titleFont = Style::systemFont(13);
    const QFont ageFont = Style::systemFont(10);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics ageMetrics(ageFont);
    // The 1 is the gap between title and age, used again where the age is placed.
    const int stackHeight = titleMetrics.height() + 1 + ageMetrics.height();
    const int top = midY + 1 - stackHeight / 2;
    const QString title = titleMetrics.elidedText(m_item.displayTitle(), Qt::ElideRight, textWidth);
    painter.setFont(titleFont);
    painter.setPen(m_isSelected ? white(1.0) : Style::primary(dark));
    painter.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    const QString age = ageMetrics.elidedText(ageText(sources.l10n, sources.dates), Qt::ElideRight, textWidth);
    painter.setFont(ageFont);
    painter.setPen(m_isSelected ? white(0.7) : Style::secondaryLabel(dark));
    painter.drawText(QRect(textLeft, top + titleMetrics.height() + 1, textWidth, ageMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, age);
    painter.restore();
}
