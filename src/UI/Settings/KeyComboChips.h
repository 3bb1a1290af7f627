#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// One key-cap chip per key of a combination ("⌘", "⇧", "V"), in order; equal texts may repeat.
class KeyComboChips : public QWidget {
public:
    explicit KeyComboChips(const QStringList& parts, QWidget* parent = nullptr);

    const QStringList& parts() const { return m_parts; }
    void setParts(const QStringList& parts);
    QList<QLabel*> chips() const { return m_chips; }

private:
    QStringList m_parts;
    QList<QLabel*> m_chips;
    QHBoxLayout* m_layout;
};
