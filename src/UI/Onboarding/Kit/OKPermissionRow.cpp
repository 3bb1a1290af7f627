#include "UI/Onboarding/Kit/OKPermissionRow.h"

#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"
#include "UI/Onboarding/Kit/OKPrimaryButton.h"
#include "UI/Onboarding/Kit/OKText.h"
#include "UI/Onboarding/Kit/OKTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// A tinted square with a symbol in its middle. Once granted, a green check replaces the
// permission's own symbol in the accent colour.
class IconChip : public QWidget {
public:
    IconChip(QString symbol, bool granted) : m_symbol(std::move(symbol)), m_granted(granted)
    {
        setFixedSize(36, 36);
        // The object name tells which symbol is shown. It is built from the member because the
        // constructor's parameter has already been moved from.
        setObjectName(m_granted ? QStringLiteral("chip.checkmark") : QStringLiteral("chip.") + m_symbol);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_granted ? OKTheme::green() : OKTheme::accent();
        QColor fill = tint;
        // The fill is the symbol's own tint made faint, so the two change colour together.
        fill.setAlphaF(m_granted ? 0.15 : 0.14);
        painter.fillPath(Style::continuousRoundedRect(QRectF(rect()), 8), fill);
        const qreal side = Symbols::side(15);
        Symbols::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                       m_granted ? QStringLiteral("checkmark") : m_symbol, QFont::DemiBold, tint);
    }

private:
    QString m_symbol;
    bool m_granted;
};
} // namespace

OKPermissionRow::OKPermissionRow(const QString& icon, const QString& title, const QString& body, bool granted,
                                 const QString& grantTitle, const QString& grantedTitle, std::function<void()> action,
                                 QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new IconChip(icon, granted), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(OKText::label(title, {.pixelSize = 13, .weight = QFont::DemiBold, .wraps = true}));
    texts->addWidget(OKText::label(body, {.pixelSize = 11, .tone = OKText::Tone::secondary, .wraps = true}));
    row->addLayout(texts, 1);
    row->addSpacing(6);
    if (granted) {
        QLabel* done = OKText::label(grantedTitle, {.pixelSize = 11, .weight = QFont::Bold});
        Style::setTextColour(done, OKTheme::green());
        done->setObjectName(QStringLiteral("granted"));
        row->addWidget(done, 0, Qt::AlignVCenter);
    } else {
        m_grant = new QPushButton(grantTitle);
        OKPrimaryButton::applyProminentLook(*m_grant, 11, QFont::Normal, 5);
        m_grant->setFixedHeight(22);
        m_grant->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_grant, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        row->addWidget(m_grant, 0, Qt::AlignVCenter);
    }
}

void OKPermissionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OKTheme::rowBackground(painter, QRectF(rect()), 10, *this);
}
