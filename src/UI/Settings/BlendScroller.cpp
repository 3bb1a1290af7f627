/*
 * Visits a window's widgets from an explicit stack, the root included, and attaches a hiding
 * indicator to each scroll area that passes the policy and duplicate checks.
 */
#include "UI/Settings/BlendScroller.h"

#include "UI/Controls/SlimScrollBar.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QWidget>

namespace {
bool hasIndicator(const QAbstractScrollArea* area)
{
    // Direct children only, so an indicator inside a nested scroll area does not count for the
    // outer one.
    for (QObject* child : area->children())
        if (dynamic_cast<SlimScrollBar*>(child))
            return true;
    return false;
}
} // namespace

int BlendScroller::forceOverlayScrollers(QWidget* root, Scheduler& scheduler)
{
    int installed = 0;
    QList<QWidget*> stack{root};
    while (!stack.isEmpty()) {
        QWidget* widget = stack.takeLast();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            area && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && !hasIndicator(area)) {
            SlimScrollBar::attachHiding(area, scheduler);
            ++installed;
        }
        // Child windows are skipped with everything below them.
        for (QObject* child : widget->children())
            if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow())
                stack.append(childWidget);
    }
    return installed;
}
