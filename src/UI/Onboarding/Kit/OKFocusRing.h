#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard focus of a kit window, drawn around the focused control as the application's style draws a
// focus frame. It lies over the whole window, above the pages and transparent for the mouse, so that it
// can draw just outside a control that fills its own rectangle edge to edge (the accent-filled buttons).
class OKFocusRing : public QWidget {
    Q_OBJECT
public:
    // Space between a control's edge and the ring's inner edge.
    static constexpr int kOutset = 3;

    explicit OKFocusRing(QWidget* window);

    // The control the ring is drawn around now: the window's focus widget while the window is active and
    // the control is on screen; else none.
    QWidget* target() const;
    // The ring's rectangle in the window's coordinates; empty without a target.
    QRect ringRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* focused);
    void watch(bool on);

    QPointer<QWidget> m_focused;
};
