/*
 * Keeps a page's closures and turns its list of body widgets into one column, which the stored
 * closure builds anew on each call.
 */
#include "UI/Onboarding/Kit/OKStep.h"

#include <QVBoxLayout>
#include <QWidget>

OKStep::OKStep(Kind kind, std::function<bool()> requiredGranted, bool skippable, std::function<QString()> primaryTitle,
               std::function<bool()> primaryAction, std::function<QString()> secondaryTitle,
               std::function<bool()> secondaryAction, Content content)
    : kind(kind), requiredGranted(std::move(requiredGranted)), skippable(skippable),
      primaryTitle(std::move(primaryTitle)), primaryAction(std::move(primaryAction)),
      secondaryTitle(std::move(secondaryTitle)), secondaryAction(std::move(secondaryAction))
{
    // The parameter hides the member of the same name, hence this->. The lambda holds the moved-in
    // closure itself, so it outlives the constructor.
    this->content = [content = std::move(content)] {
        auto* stack = new QWidget;
        auto* layout = new QVBoxLayout(stack);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(14);
        for (QWidget* child : content()) {
            // Children that take the available width get it; fixed-width ones sit in the middle.
            const bool fixed = child->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed;
            // Adding a child also parents it to the column, so deleting the returned widget
            // deletes the whole body.
            layout->addWidget(child, 0, fixed ? Qt::AlignHCenter : Qt::Alignment());
        }
        return stack;
    };
}
