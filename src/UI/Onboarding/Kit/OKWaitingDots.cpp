#include "UI/Onboarding/Kit/OKWaitingDots.h"

#include "UI/Onboarding/Kit/OKText.h"
#include "UI/Onboarding/Kit/OKTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

class OKWaitingDots::Dots : public QWidget {
public:
    // Three dots of 4 with two gaps of 3 make 18, so the dots start at 0, 7 and 14.
    explicit Dots(const int& phase) : m_phase(phase) { setFixedSize(3 * 4 + 2 * 3, 4); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            QColor colour = OKTheme::accent();
            colour.setAlphaF(i == m_phase ? 1.0 : 0.25);
            painter.setBrush(colour);
            painter.drawEllipse(QRectF(i * 7, 0, 4, 4));
        }
    }

private:
    // Bound to the owner's counter rather than a copy, so a change in step() shows at the next
    // paint.
    const int& m_phase;
};

OKWaitingDots::OKWaitingDots(const QString& text, QWidget* parent)
    : QWidget(parent), m_dots(new Dots(m_phase)), m_timer(new QTimer(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    // Centred by the row itself, so that it takes the whole width it is given and its height follows the
    // lines the text wraps into there; a long status wraps rather than being cut at the footer's edge.
    row->addStretch();
    row->addWidget(m_dots, 0, Qt::AlignVCenter);
    row->addWidget(OKText::label(text, {.pixelSize = 11, .tone = OKText::Tone::tertiary, .wraps = true}), 0,
                   Qt::AlignVCenter);
    row->addStretch();
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, &OKWaitingDots::step);
    m_timer->start();
}

void OKWaitingDots::step()
{
    // Runs 0, 1, 2 and back to 0, which keeps the phase on an existing dot.
    m_phase = (m_phase + 1) % 3;
    m_dots->update();
}
