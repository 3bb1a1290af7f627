/*
 * Asks Qt anew at each call and stores nothing, so a changed screen or panel layout counts from
 * the next call.
 */
#include "UI/Controls/MainScreen.h"

#include <QGuiApplication>
#include <QScreen>

std::optional<QRect> MainScreen::visibleFrame()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}
