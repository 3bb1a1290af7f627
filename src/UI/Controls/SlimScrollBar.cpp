#include "UI/Controls/SlimScrollBar.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QAbstractScrollArea>
#include <QEvent>

namespace {
QString rgba(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}
} // namespace

SlimScrollBar* SlimScrollBar::attach(QAbstractScrollArea* area)
{
    return new SlimScrollBar(area);
}

SlimScrollBar::SlimScrollBar(QAbstractScrollArea* area) : QScrollBar(Qt::Vertical, area), m_area(area)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* source = area->verticalScrollBar();
    connect(source, &QScrollBar::rangeChanged, this, &SlimScrollBar::follow);
    connect(source, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
    area->installEventFilter(this);
    setCursor(Qt::ArrowCursor);
    applyAppearance();
    follow();
    place();
}

bool SlimScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    // The colours follow the area's appearance, which reaches the area after this bar.
    if (watched == m_area && event->type() == QEvent::PaletteChange)
        applyAppearance();
    return QScrollBar::eventFilter(watched, event);
}

void SlimScrollBar::follow()
{
    const QScrollBar* source = m_area->verticalScrollBar();
    setRange(source->minimum(), source->maximum());
    setPageStep(source->pageStep());
    setSingleStep(source->singleStep());
    setValue(source->value());
    setVisible(source->maximum() > source->minimum());
    place();
}

void SlimScrollBar::place()
{
    // Over the content's trailing edge, whatever margins the area keeps around its viewport.
    const QRect content = m_area->viewport()->geometry();
    setGeometry(content.right() + 1 - inset - thickness, content.top() + inset, thickness,
                content.height() - 2 * inset);
    raise();
}

void SlimScrollBar::applyAppearance()
{
    // The area's palette: the style sheet changes this bar's own, and setting it sends a palette change.
    const bool dark = isDark(m_area->palette());
    const QString sheet =
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: 24px; }"
                       "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed "
                       "{ background: %4; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
                       "{ height: 0; border: none; background: transparent; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(thickness)
            .arg(rgba(Style::primary(dark, 0.25)))
            .arg(thickness / 2)
            .arg(rgba(Style::primary(dark, 0.45)));
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}
