#include "UI/Controls/Appearance.h"

#include <QEvent>
#include <QGuiApplication>

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

namespace {
Appearance* g_shared = nullptr;
} // namespace

Appearance& Appearance::shared()
{
    if (!g_shared)
        qFatal("Appearance::shared() before the application registered one");
    return *g_shared;
}

void Appearance::setShared(Appearance* appearance)
{
    g_shared = appearance;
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
