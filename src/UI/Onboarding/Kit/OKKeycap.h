#pragma once

#include <QWidget>

// One key as a small cap: at least 26 points wide, 24 high; texts longer than one character get 8 points
// on each side.
class OKKeycap : public QWidget {
    Q_OBJECT
public:
    explicit OKKeycap(const QString& text, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
