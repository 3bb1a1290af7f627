#include "UI/Controls/KVPillButton.h"

#include "UI/Controls/PillButton.h"

#include <QHBoxLayout>

KVPillButton::KVPillButton(const QString& title, bool filled, QWidget* parent)
    : QWidget(parent), m_button(new PillButton(title, filled, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    // The wrapper keeps the natural width; the button fills whatever frame its user gives the wrapper.
    m_button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setFocusProxy(m_button);
    connect(m_button, &PillButton::clicked, this, &KVPillButton::clicked);
}

QString KVPillButton::title() const
{
    return m_button->titleText();
}

void KVPillButton::setTitle(const QString& title)
{
    m_button->setButtonTitle(title);
}
