#pragma once

#include <QStringList>
#include <QWidget>

class L10n;
class QHBoxLayout;
class QLabel;

// One key-cap chip per key of a combination ("⌘", "⇧", "V"), in order; equal texts may repeat. Each chip
// names its key as this desktop does, in the interface language (KeyNames), and follows a language switch.
class KeyComboChips : public QWidget {
public:
    KeyComboChips(const QStringList& parts, const L10n& l10n, QWidget* parent = nullptr);

    const QStringList& parts() const { return m_parts; }
    void setParts(const QStringList& parts);
    QList<QLabel*> chips() const { return m_chips; }

private:
    void relabel();

    const L10n& m_l10n;
    QStringList m_parts;
    QList<QLabel*> m_chips;
    QHBoxLayout* m_layout;
};
