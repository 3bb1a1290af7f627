#pragma once

#include <QString>
#include <QWidget>

// The capsule of a toast: one line of text on a translucent fill with a hairline border.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(QString text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
