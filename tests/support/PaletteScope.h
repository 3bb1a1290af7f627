#pragma once

#include <QApplication>
#include <QPalette>

// Switches the application between a light and a dark palette for one test and puts the old one back.
// Window is pure white or pure black so that translucent fills can be checked by exact blending.
class PaletteScope {
public:
    explicit PaletteScope(bool dark) : m_saved(QApplication::palette()) { apply(dark); }
    ~PaletteScope()
    {
        QApplication::setPalette(m_saved);
        QApplication::processEvents();
    }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

    static void apply(bool dark)
    {
        QPalette palette;
        const QColor window = dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
        const QColor text = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Base, window);
        palette.setColor(QPalette::Button, window);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ButtonText, text);
        QApplication::setPalette(palette);
        // Widgets hear of the new application palette through posted events.
        QApplication::processEvents();
    }

    // `over` drawn on the opaque `under`, as source-over blending gives it.
    static QColor blend(const QColor& under, const QColor& over)
    {
        const double a = over.alphaF();
        auto mix = [a](int below, int above) { return int(std::lround(below * (1 - a) + above * a)); };
        return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
    }

private:
    QPalette m_saved;
};
