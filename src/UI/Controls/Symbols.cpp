/*
 * Turns named SVG resources into single-colour icons. A request goes from the name to the cached
 * source, whose stroke widths are scaled for the weight, then to a square rendering, whose ink
 * becomes the alpha of the wanted colour. pixmap caches the finished result, while paint renders
 * anew at each call. Both check exists first, which also registers the resources the lookup
 * depends on, and draw nothing for an unknown name.
 */
#include "UI/Controls/Symbols.h"

#include "UI/Controls/Resources.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QRectF>
#include <QSvgRenderer>

#include <cmath>

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

// Normal (400) gives 1.0, DemiBold (600) 1 + 200 / 400 * 0.6 = 1.3, and Light (300) 0.85.
double strokeFactor(QFont::Weight weight)
{
    return 1.0 + (double(weight) - double(QFont::Normal)) / 400.0 * 0.6;
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// The symbol's source with every stroke width scaled for the weight. A plain scan: a regular expression
// here would bring the whole regex engine into memory at the first symbol drawn.
QByteArray weightedSource(const QString& name, QFont::Weight weight)
{
    // Holds the unscaled text per name, so one read of the file serves every weight; a failed open
    // stores nothing.
    static QHash<QString, QByteArray> sources;
    auto found = sources.find(name);
    if (found == sources.end()) {
        QFile file(resourcePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        found = sources.insert(name, file.readAll());
    }
    const QByteArray& text = *found;
    static constexpr QByteArrayView attribute = "stroke-width=\"";
    const double factor = strokeFactor(weight);
    QByteArray out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (qsizetype at = text.indexOf(attribute); at >= 0; at = text.indexOf(attribute, at + 1)) {
        const qsizetype start = at + attribute.size();
        qsizetype end = start;
        while (end < text.size() && isNumberChar(text[end]))
            ++end;
        // Values that are not a bare number closed by a quote, such as 2px or inherit, stay as
        // they are; last does not move, so they are copied with the next piece.
        if (end == start || end == text.size() || text[end] != '"')
            continue;
        out += QByteArrayView(text).sliced(last, start - last);
        // At DemiBold a width of 2 is written as 2.600.
        out += QByteArray::number(QByteArrayView(text).sliced(start, end - start).toDouble() * factor, 'f', 3);
        last = end;
        at = end;
    }
    out += QByteArrayView(text).sliced(last);
    return out;
}

// Renders the symbol into a square image of `pixels` and turns its black ink into `colour` at the ink's
// coverage, its white cut-outs into transparency.
QImage tintedImage(const QString& name, int pixels, QFont::Weight weight, const QColor& colour)
{
    const QByteArray source = weightedSource(name, weight);
    if (source.isEmpty() || pixels <= 0)
        return {};
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read and changed below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    const QRgb tint = colour.rgba();
    for (int y = 0; y < pixels; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            // Format_ARGB32 is not premultiplied: the colour channels are the drawn shade itself.
            const int lightness = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
            // Opaque black yields 255, opaque white 0, and a black edge pixel of alpha 128 yields
            // 128; with a tint alpha of 64 that last one ends at 32.
            const int ink = alpha * (255 - lightness) / 255;
            line[x] = qRgba(qRed(tint), qGreen(tint), qBlue(tint), qAlpha(tint) * ink / 255);
        }
    }
    return image;
}

} // namespace

bool Symbols::exists(const QString& name)
{
    initUiResources();
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QStringList Symbols::names()
{
    initUiResources();
    QStringList out;
    const QStringList files = QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files)
        out << file.chopped(4);
    return out;
}

int Symbols::side(qreal pointSize)
{
    // 9 points become 10.8, rounded up to 11.
    return int(std::ceil(pointSize * 1.2));
}

QPixmap Symbols::pixmap(const QString& name, qreal pointSize, QFont::Weight weight, const QColor& colour,
                        qreal devicePixelRatio)
{
    if (!exists(name))
        return {};
    const int pixels = int(std::ceil(side(pointSize) * devicePixelRatio));
    // The ratio is absent from the key because only the pixel count affects the image: side 11 at
    // ratio 2 and side 22 at ratio 1 both need 22 pixels.
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4").arg(name).arg(pixels).arg(int(weight)).arg(colour.rgba());
    QPixmap out;
    if (!QPixmapCache::find(key, &out)) {
        out = QPixmap::fromImage(tintedImage(name, pixels, weight, colour));
        QPixmapCache::insert(key, out);
    }
    // Set after the lookup, on the returned copy, because a cached pixmap may have been made for
    // another ratio.
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

void Symbols::paint(QPainter& painter, const QRectF& rect, const QString& name, QFont::Weight weight,
                    const QColor& colour)
{
    if (!exists(name))
        return;
    // The largest centred square: a 30 by 20 rect gets a side of 20, starting 5 in from the left.
    const qreal sideLength = std::min(rect.width(), rect.height());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = int(std::ceil(sideLength * ratio));
    const QImage image = tintedImage(name, pixels, weight, colour);
    const QRectF target(rect.center().x() - sideLength / 2, rect.center().y() - sideLength / 2, sideLength, sideLength);
    painter.save();
    // Rounding up can make the image larger than its target, as with 17 pixels for a side of 11 at
    // ratio 1.5, so it is scaled smoothly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}
