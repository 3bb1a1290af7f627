#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Reports the natural height of a widget at its current width: once when asked or first shown, and again
// whenever its layout changes that height.
class OKHeightReader : public QObject {
    Q_OBJECT
public:
    OKHeightReader(QWidget* target, std::function<void(qreal)> onChange);

    // Measures now and reports when the height differs from the last report.
    void measure();
    static int naturalHeight(const QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
    std::function<void(qreal)> m_onChange;
    int m_last = -1;
};
