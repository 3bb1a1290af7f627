/*
 * Lays a pane's cards out in one column without outer margins; subclasses add cards through
 * addCard and other widgets through stack().
 */
#include "UI/Settings/SettingsPane.h"

#include "UI/Controls/SettingsCard.h"

#include <QVBoxLayout>

SettingsPane::SettingsPane(QWidget* parent) : QWidget(parent), m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(14);
}

SettingsCard* SettingsPane::addCard()
{
    auto* card = new SettingsCard;
    m_stack->addWidget(card);
    return card;
}
