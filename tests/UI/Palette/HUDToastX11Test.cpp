// The toast on the real desktop, which runs no compositing manager: what the X server shows is what
// the user sees.
#include "UI/Palette/HUDToast.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
const QColor kUnder(255, 0, 255);

// A window of one colour, where the toast will lie; override-redirect, so no window manager moves it.
class Underlay : public QWidget {
public:
    explicit Underlay(const QRect& frame) : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setGeometry(frame);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kUnder); }
};

QImage onScreen(const QRect& frame)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST(HUDToastX11, OnlyTheCapsuleShowsAndItsCornersShowTheWindowBelow)
{
    ManualScheduler scheduler;
    HUDToast toast(scheduler);
    toast.show(QStringLiteral("Copied"));
    QWidget* panel = toast.panel();
    ASSERT_NE(panel, nullptr);
    const QRect frame = panel->geometry();
    // Beneath the toast: shown after it and then lowered, so the toast is painted over it.
    Underlay under(frame.adjusted(-20, -20, 20, 20));
    under.show();
    under.lower();
    panel->raise();

    // Wait until both are painted: the capsule's middle shows the backdrop, the margin around it the underlay.
    QImage shot;
    ASSERT_TRUE(EventLoop::waitUntil([&] {
        shot = onScreen(frame.adjusted(-10, -10, 10, 10));
        return shot.pixelColor(5, 5) == kUnder && shot.pixelColor(shot.width() / 2, shot.height() / 2) != kUnder;
    }));
    QDir().mkpath(QStringLiteral(TOVANELLE_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(TOVANELLE_BINARY_DIR "/screenshots/toast-on-screen.png"));

    const QImage capsule = onScreen(frame);
    const int right = capsule.width() - 1;
    const int bottom = capsule.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        EXPECT_EQ(capsule.pixelColor(corner).name(), kUnder.name()) << corner.x() << "," << corner.y();
    // Where the capsule's ends are round, the middle of its straight edges belongs to it.
    for (const QPoint edge : {QPoint(capsule.width() / 2, 1), QPoint(capsule.width() / 2, bottom - 1),
                              QPoint(capsule.height() / 2, capsule.height() / 2)})
        EXPECT_NE(capsule.pixelColor(edge).name(), kUnder.name()) << edge.x() << "," << edge.y();
}
