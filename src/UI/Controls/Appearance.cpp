/*
 * Keeps one dark flag, compares it with the application palette at each palette change and signals
 * only when it flips.
 */
#include "UI/Controls/Appearance.h"

#include <QEvent>
#include <QGuiApplication>

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

Appearance& Appearance::shared()
{
    // Owned by the application object, so it goes away with it and not during static destruction.
    static Appearance* appearance = new Appearance(qApp);
    return *appearance;
}

Appearance::Appearance(QObject* parent) : QObject(parent), m_dark(::isDark(QGuiApplication::palette()))
{
    qApp->installEventFilter(this);
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        // The leading :: is needed because the member isDark() hides the free function.
        const bool dark = ::isDark(QGuiApplication::palette());
        if (dark != m_dark) {
            m_dark = dark;
            emit changed(dark);
        }
    }
    return QObject::eventFilter(watched, event);
}
