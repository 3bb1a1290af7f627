#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// A 26 × 26 rounded square with a vertical gradient and a white symbol: the icon of a sidebar row.
class IconChip : public QWidget {
public:
    IconChip(const QString& systemName, const QList<QColor>& colors, QWidget* parent = nullptr);

    const QString& systemName() const { return m_systemName; }
    const QList<QColor>& colors() const { return m_colors; }

    static constexpr int side = 26;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    QList<QColor> m_colors;
};
