#pragma once

#include <QAbstractButton>

// The pill-shaped text button: filled with the accent colour and a white title, or on the neutral field
// with a hairline border. Whether it is filled is fixed when it is made.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    PillButton(const QString& title, bool filled, QWidget* parent = nullptr);

    bool filled() const { return m_filled; }
    QString titleText() const { return text(); }
    // Shows a new title and resizes to it; the same title again changes nothing.
    void setButtonTitle(const QString& title);

    // The title's own size, 24 wider.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_filled;
};
