/*
 * Picks a screen and returns its available area in Qt's own coordinates. The focused variants go
 * through focusedScreen(), which compares the active window with the screens in native pixels by
 * way of holding(), and falls back step by step when an answer is missing. The overload without a
 * parameter uses the one pointer that setWorkspace() stores.
 */
#include "UI/Controls/MainScreen.h"

#include "Platform/Workspace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Dereferenced on later calls, so it has to be unregistered before the workspace is destroyed.
Workspace* g_workspace = nullptr;

// A screen's area in the display's own pixels, which the window frames are given in: Qt keeps each
// screen's top left where the display has it and scales only its size.
QRect nativeGeometry(const QScreen* screen)
{
    const QRect geometry = screen->geometry();
    // A 1920 × 1080 screen at a ratio of 1.5 becomes 2880 × 1620 with its top left unchanged.
    return {geometry.topLeft(), (QSizeF(geometry.size()) * screen->devicePixelRatio()).toSize()};
}

const QScreen* focusedScreen(Workspace* workspace)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return nullptr;
    if (workspace) {
        if (const auto window = workspace->activeWindow()) {
            if (const auto frame = workspace->frameOf(*window)) {
                QList<QRect> areas;
                for (const QScreen* screen : screens)
                    areas.append(nativeGeometry(screen));
                // areas was filled in the order of screens, so the index found fits both lists.
                if (const auto found = MainScreen::holding(areas, *frame))
                    return screens.at(*found);
            }
        }
    }
    if (const QScreen* pointer = QGuiApplication::screenAt(QCursor::pos()))
        return pointer;
    return screens.first();
}
} // namespace

std::optional<QRect> MainScreen::visibleFrame()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

std::optional<QRect> MainScreen::focusedVisibleFrame(Workspace* workspace)
{
    if (const QScreen* screen = focusedScreen(workspace))
        return screen->availableGeometry();
    return std::nullopt;
}

std::optional<QRect> MainScreen::focusedVisibleFrame()
{
    return focusedVisibleFrame(g_workspace);
}

void MainScreen::setWorkspace(Workspace* workspace)
{
    g_workspace = workspace;
}

std::optional<qsizetype> MainScreen::holding(const QList<QRect>& screens, const QRect& window)
{
    std::optional<qsizetype> best;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        // Rectangles that do not meet give an empty one of area 0, which the strict comparison
        // below rejects.
        const QRect common = screens.at(i).intersected(window);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}
