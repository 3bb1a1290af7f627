#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The capsule of a toast: one line of text on the HUD backdrop, outlined with a hairline.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(QString text, QWidget* parent = nullptr);

    QString text() const { return m_text; }

    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 8;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyAppearance();
    void clipWindow();

    QString m_text;
    QLabel* m_label;
};
