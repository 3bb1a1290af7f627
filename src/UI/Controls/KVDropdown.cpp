/*
 * Keeps the options and the selected value, and derives the pill's text from both after every
 * change. A press builds a fresh menu whose items carry their position in the list, and a pick
 * goes through picked(), which updates the state before it signals.
 */
#include "UI/Controls/KVDropdown.h"

#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/PulldownPill.h"

#include <QHBoxLayout>
#include <QMenu>

// title() reads m_options while m_pill is being initialised, so m_options must stay declared
// before m_pill.
KVDropdown::KVDropdown(const QList<Option>& options, const QString& selection, QWidget* parent)
    : QWidget(parent), m_options(options), m_selection(selection), m_pill(new PulldownPill(title(selection), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pill);
    m_pill->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_pill, &PulldownPill::clicked, this, &KVDropdown::pressed);
}

void KVDropdown::setOptions(const QList<Option>& options)
{
    m_options = options;
    relabel();
}

void KVDropdown::setSelection(const QString& value)
{
    m_selection = value;
    relabel();
}

QString KVDropdown::title(const QString& value) const
{
    for (const Option& option : m_options) {
        if (option.first == value)
            return option.second;
    }
    // A selection that matches no option is kept, and the pill shows an empty text.
    return {};
}

void KVDropdown::pressed()
{
    auto* menu = new QMenu(this);
    // Each press makes a new menu, which would otherwise pile up as children of this widget.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        // Labels are data: an ampersand is shown, never taken as a mnemonic.
        QString text = m_options[i].second;
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = menu->addAction(text);
        // Only the selected items are checkable: styles draw an empty box beside other checkable items.
        const bool selected = m_options[i].first == m_selection;
        item->setCheckable(selected);
        item->setChecked(selected);
        item->setData(int(i));
        connect(item, &QAction::triggered, this, [this, i] { picked(int(i)); });
    }
    menu->setMinimumWidth(m_pill->width());
    menu->popup(m_pill->mapToGlobal(QPoint(0, m_pill->height() + 4)));
}

void KVDropdown::picked(int tag)
{
    // The options may have been replaced while the menu was open, so a position can lie past the
    // end.
    if (tag < 0 || tag >= m_options.size())
        return;
    m_selection = m_options[tag].first;
    // State and label are updated first, so a slot that reads selection() sees the new value.
    // Picking the current value again signals too.
    relabel();
    emit selectionPicked(m_selection);
}

void KVDropdown::relabel()
{
    m_pill->label()->setText(title(m_selection));
}
