/*
 * Builds the fonts and colours the interface shares, with a dark and a light variant where they
 * differ. The label colours are one base, white on dark and black on light, at falling opacity, so
 * they take on some of whatever lies behind them.
 */
#include "UI/Style.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

QFont Style::systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // A size in pixels replaces the application font's own size; its family stays.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor Style::primary(bool dark) { return dark ? QColor(255, 255, 255) : QColor(0, 0, 0); }

QColor Style::primary(bool dark, qreal opacity)
{
    QColor colour = primary(dark);
    colour.setAlphaF(float(opacity));
    return colour;
}

QColor Style::label(bool dark) { return primary(dark, 0.85); }

QColor Style::secondaryLabel(bool dark) { return primary(dark, dark ? 0.55 : 0.5); }

QColor Style::tertiaryLabel(bool dark) { return primary(dark, dark ? 0.25 : 0.26); }

QColor Style::systemRed(bool dark) { return dark ? QColor(255, 69, 58) : QColor(255, 59, 48); }

QColor Style::systemGreen() { return QColor(52, 199, 89); }

void Style::setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // Both roles are set because widgets differ in which one they draw text with. Without a colour
    // group given, setColor() covers the disabled and inactive states as well.
    palette.setColor(widget->foregroundRole(), colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}
