#include "UI/Onboarding/Kit/OKConsentRow.h"

#include "UI/Onboarding/Kit/OKSwitch.h"
#include "UI/Onboarding/Kit/OKText.h"
#include "UI/Onboarding/Kit/OKTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

OKConsentRow::OKConsentRow(const QString& title, const QString& body, Binding isOn, QWidget* parent)
    : QWidget(parent), m_switch(new OKSwitch)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(OKText::label(title, {.pixelSize = 12, .weight = QFont::Medium, .wraps = true}));
    texts->addWidget(OKText::label(body, {.pixelSize = 10, .tone = OKText::Tone::secondary, .wraps = true}));
    row->addLayout(texts, 1);
    row->addSpacing(6);
    row->addWidget(m_switch, 0, Qt::AlignTop);
    m_switch->setChecked(isOn.get());
    connect(m_switch, &OKSwitch::toggled, this, [set = std::move(isOn.set)](bool on) { set(on); });
    // A change made elsewhere (another window, a synchronised value) shows at once, without being written back.
    if (isOn.observe)
        isOn.observe(this, [this, get = std::move(isOn.get)] {
            const QSignalBlocker quiet(m_switch);
            m_switch->setChecked(get());
        });
}

void OKConsentRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OKTheme::rowBackground(painter, QRectF(rect()), 10, *this);
}
