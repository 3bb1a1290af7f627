#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// One page of the onboarding window. Closures that are left empty are absent.
struct OKStep {
    enum class Kind {
        welcome,
        permissions, // the only kind that waits for requiredGranted and advances by itself
        setup,
        tutorial,
        consent, // its default primary button text is the start text
    };

    using Content = std::function<QList<QWidget*>()>;

    // content: the page body's children, made afresh each time the page is drawn; they are stacked,
    // centred, 14 points apart.
    OKStep(Kind kind, std::function<bool()> requiredGranted, bool skippable, std::function<QString()> primaryTitle,
           std::function<bool()> primaryAction, std::function<QString()> secondaryTitle,
           std::function<bool()> secondaryAction, Content content);

    Kind kind;
    // The page body: a new widget each call, owned by the caller.
    std::function<QWidget*()> content;
    std::function<bool()> requiredGranted;
    bool skippable = false;
    std::function<QString()> primaryTitle;
    // True moves to the next page, false stays.
    std::function<bool()> primaryAction;
    std::function<QString()> secondaryTitle;
    std::function<bool()> secondaryAction;
};
