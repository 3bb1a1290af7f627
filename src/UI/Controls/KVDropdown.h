#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class PulldownPill;

// A choice among labelled values, shown as a PulldownPill that opens a menu of the labels with a check
// mark on the selected value. The owner keeps the value: it sets it with setSelection() (silently) and
// hears the user's picks through selectionPicked().
class KVDropdown : public QWidget {
    Q_OBJECT
public:
    using Option = QPair<QString, QString>; // value, label

    KVDropdown(const QList<Option>& options, const QString& selection, QWidget* parent = nullptr);

    const QList<Option>& options() const { return m_options; }
    void setOptions(const QList<Option>& options);
    const QString& selection() const { return m_selection; }
    void setSelection(const QString& value);

    // The label of the first option holding value; empty when none does.
    QString title(const QString& value) const;
    PulldownPill* pill() const { return m_pill; }

    // Opens the menu of options 4 below the pill, left edges aligned, at least as wide as the pill.
    void pressed();
    // Chooses the option at position tag; a tag outside the options changes nothing.
    void picked(int tag);

signals:
    void selectionPicked(const QString& value);

private:
    void relabel();

    QList<Option> m_options;
    QString m_selection;
    PulldownPill* m_pill;
};
