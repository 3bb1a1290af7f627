#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// Our own line-art icons, named as the interface asks for them ("pin.fill", "chevron.down"). Each is a
// 24 × 24 SVG drawn in black (ink) and white (cut-outs) and tinted when drawn; heavier weights thicken
// its strokes.
class Symbols {
public:
    Symbols() = delete;

    static bool exists(const QString& name);
    static QStringList names();

    // Side of the square a symbol asked at pointSize is drawn in: its ink is about as tall as a capital
    // letter of a font of that size.
    static int side(qreal pointSize);

    // The symbol in `colour` at the given size and weight; a null pixmap when no such symbol exists.
    static QPixmap pixmap(const QString& name, qreal pointSize, QFont::Weight weight, const QColor& colour,
                          qreal devicePixelRatio = 1.0);
    // Draws the symbol centred in rect, as large as rect's shorter side; nothing when it does not exist.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, QFont::Weight weight,
                      const QColor& colour);
};
