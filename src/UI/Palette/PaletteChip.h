#pragma once

#include <QAbstractButton>
#include <QString>

// One filter chip of the palette: an optional symbol, a label and a count (shown from 1 up) on a capsule
// that is filled with the accent colour while the chip's filter is active.
class PaletteChip : public QAbstractButton {
public:
    // symbol: a symbol name, or empty for none.
    explicit PaletteChip(QString symbol, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setCount(int count);
    void setSelected(bool selected);
    QString label() const { return m_label; }
    int count() const { return m_count; }
    bool isSelected() const { return m_selected; }
    // The count as drawn; empty when it is below 1.
    QString countText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_symbol;
    QString m_label;
    int m_count = 0;
    bool m_selected = false;
};
