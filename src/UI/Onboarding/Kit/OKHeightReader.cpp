/*
 * Filters a widget's events and passes its natural height to a callback when that differs from the
 * last one reported.
 */
#include "UI/Onboarding/Kit/OKHeightReader.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

OKHeightReader::OKHeightReader(QWidget* target, std::function<void(qreal)> onChange)
    : QObject(target), m_target(target), m_onChange(std::move(onChange))
{
    target->installEventFilter(this);
}

int OKHeightReader::naturalHeight(const QWidget& widget)
{
    // Wrapped text grows taller as the width shrinks, which the plain size hint would miss.
    if (const QLayout* layout = widget.layout(); layout && layout->hasHeightForWidth())
        return layout->totalHeightForWidth(widget.width());
    return widget.sizeHint().height();
}

void OKHeightReader::measure()
{
    const int height = naturalHeight(*m_target);
    if (height == m_last)
        return;
    // Stored before the callback, so a nested measure of the same height stops above.
    m_last = height;
    m_onChange(height);
}

bool OKHeightReader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        measure();
    return false;
}
