#pragma once

#include "Platform/Workspace.h"

#include <QHash>
#include <QList>

// A desktop whose front application, active window and window frames the test sets; it remembers what it
// was asked to activate.
class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApp> frontmostApplication() override { return front; }
    std::optional<quint32> activeWindow() override { return active; }
    bool activate(quint32 window) override
    {
        activated.append(window);
        active = window;
        return true;
    }
    std::optional<QRect> frameOf(quint32 window) override
    {
        const auto found = frames.constFind(window);
        return found == frames.cend() ? std::nullopt : std::optional<QRect>(*found);
    }

    // Makes an application with this identifier (and name, when given) the front one.
    void setFront(const QString& bundleID, const QString& name = {})
    {
        RunningApp app;
        app.bundleIdentifier = bundleID;
        if (!name.isEmpty())
            app.localizedName = name;
        front = app;
    }

    std::optional<RunningApp> front;
    std::optional<quint32> active;
    QList<quint32> activated;
    QHash<quint32, QRect> frames;
};
