#include "UI/Onboarding/Kit/OKReadyHeader.h"

#include "UI/Controls/Symbols.h"
#include "UI/Onboarding/Kit/OKText.h"
#include "UI/Onboarding/Kit/OKTheme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A faint green disc with a check in full green, both resolved at each paint.
class Badge : public QWidget {
public:
    Badge() { setFixedSize(92, 92); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = OKTheme::green();
        fill.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        // The symbol's square is worked out from its point size and then centred in the disc.
        const qreal side = Symbols::side(40);
        Symbols::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                       QStringLiteral("checkmark"), QFont::Bold, OKTheme::green());
    }
};
} // namespace

OKReadyHeader::OKReadyHeader(const QString& title, const std::optional<QString>& body, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addSpacing(6);
    stack->addWidget(new Badge, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(OKText::label(title, {.pixelSize = 20, .weight = QFont::Bold, .centred = true, .wraps = true}));
    if (body)
        texts->addWidget(OKText::label(
            *body,
            {.pixelSize = 12, .tone = OKText::Tone::secondary, .centred = true, .wraps = true, .lineSpacing = 3}));
    stack->addLayout(texts);
    stack->addSpacing(14);
}
