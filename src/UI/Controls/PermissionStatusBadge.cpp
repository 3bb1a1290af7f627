/*
 * Shows whether a permission is granted as a small painted dot beside a text label. One flag
 * drives both: setGranted, a language change and a palette change all end in refresh, which
 * rewrites the text, recolours it and schedules a repaint of the dot. The dot keeps no colour of
 * its own but asks the badge for it when it paints.
 */
#include "UI/Controls/PermissionStatusBadge.h"

#include "Support/L10n.h"
#include "Support/Theme.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

class Dot : public QWidget {
public:
    Dot(const PermissionStatusBadge* badge, QWidget* parent) : QWidget(parent), m_badge(badge) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_badge->dotColour());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    const PermissionStatusBadge* m_badge;
};

} // namespace

PermissionStatusBadge::PermissionStatusBadge(bool granted, QWidget* parent)
    : PermissionStatusBadge(granted, L10n::shared(), parent)
{
}

// m_dot receives the badge while it is still being built; that works because Dot only stores the
// pointer and reads it when painting.
PermissionStatusBadge::PermissionStatusBadge(bool granted, L10n& l10n, QWidget* parent)
    : QWidget(parent), m_l10n(l10n), m_granted(granted), m_dot(new Dot(this, this)), m_text(new QLabel(this))
{
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Style::systemFont(11));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With this as the context, the connection ends when the badge is destroyed.
    connect(&m_l10n, &L10n::languageChanged, this, [this] { refresh(); });
    refresh();
}

void PermissionStatusBadge::setGranted(bool granted)
{
    m_granted = granted;
    refresh();
}

QColor PermissionStatusBadge::dotColour() const
{
    return m_granted ? Style::systemGreen() : Theme::warn();
}

void PermissionStatusBadge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // refresh changes the label's palette, not the badge's, so it does not lead back into this
    // branch.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void PermissionStatusBadge::refresh()
{
    m_text->setText(m_l10n.string(m_granted ? QStringLiteral("perm.granted") : QStringLiteral("perm.notGranted")));
    Style::setTextColour(m_text, Style::secondaryLabel(isDark(palette())));
    m_dot->update();
}
