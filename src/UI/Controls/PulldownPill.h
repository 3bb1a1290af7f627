#pragma once

#include <QAbstractButton>

class ElidedLabel;
class QGraphicsOpacityEffect;
class QLabel;

// The pill-shaped pop-up selector: the shown choice and a down chevron on a rounded field. Clicks
// anywhere inside reach the pill itself (its label and chevron never take them); the pill emits
// clicked() and its owner opens the menu.
class PulldownPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit PulldownPill(const QString& title, QWidget* parent = nullptr);

    ElidedLabel* label() const { return m_label; }
    QLabel* chevron() const { return m_chevron; }

    // The pill's opacity. Below 0.01 it is treated as gone: clicks pass through to what lies beneath.
    void setAlpha(qreal alpha);
    qreal alpha() const { return m_alpha; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    ElidedLabel* m_label;
    QLabel* m_chevron;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    qreal m_alpha = 1.0;
};
