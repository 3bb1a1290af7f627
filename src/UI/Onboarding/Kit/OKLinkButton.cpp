#include "UI/Onboarding/Kit/OKLinkButton.h"

#include "UI/Controls/Style.h"

#include <QFontMetrics>
#include <QPainter>

#include <limits>

namespace {
constexpr int kTextFlags = Qt::AlignHCenter | Qt::TextWordWrap;
} // namespace

OKLinkButton::OKLinkButton(const QString& text, int pixelSize, const QColor& colour, std::function<void()> action,
                           QWidget* parent)
    : QPushButton(text, parent), m_colour(colour)
{
    setFont(Style::systemFont(pixelSize));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the keyboard where it was, so Return still presses the primary button.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize OKLinkButton::sizeHint() const
{
    return QFontMetrics(font()).size(Qt::TextSingleLine, text());
}

// As narrow as the widest piece its text cannot be broken in.
QSize OKLinkButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.boundingRect(QRect(0, 0, 1, std::numeric_limits<int>::max() / 2), kTextFlags, text()).width(),
            metrics.height()};
}

bool OKLinkButton::hasHeightForWidth() const
{
    return true;
}

int OKLinkButton::heightForWidth(int width) const
{
    return QFontMetrics(font())
        .boundingRect(QRect(0, 0, width, std::numeric_limits<int>::max() / 2), kTextFlags, text())
        .height();
}

void OKLinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_colour);
    painter.drawText(rect(), kTextFlags | Qt::AlignVCenter, text());
}
