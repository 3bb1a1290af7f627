#include "App/AppDelegate.h"

#include "App/FunctionStep.h"
#include "App/LaunchStep.h"
#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"

AppDelegate::AppDelegate(AppSettings& settings, HistoryStore& history, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(settings), m_history(history), m_scheduler(scheduler)
{
}

AppDelegate::~AppDelegate()
{
    if (m_prune)
        m_scheduler.cancel(*m_prune);
}

void AppDelegate::addLaunchStep(const QString& name, std::unique_ptr<LaunchStep> step)
{
    m_launchSteps.push_back({name, std::move(step)});
}

void AppDelegate::addLaunchStep(const QString& name, std::function<void()> step)
{
    addLaunchStep(name, std::make_unique<FunctionStep>(std::move(step)));
}

QStringList AppDelegate::launchStepNames() const
{
    QStringList names;
    for (const NamedStep& named : m_launchSteps)
        names.append(named.name);
    return names;
}

void AppDelegate::applicationDidFinishLaunching()
{
    for (const NamedStep& named : m_launchSteps)
        named.step->launch();

    // The store pruned once when it was made; the first prune here comes an hour later.
    pruneLater();
}

void AppDelegate::pruneLater()
{
    m_prune = m_scheduler.after(kPruneIntervalMs, [this] {
        // Rearms before pruning, so during the prune m_prune already names the next task, not the
        // one now running.
        pruneLater();
        m_history.prune();
    });
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    // Set before the work, so a call made while it is under way returns at the check above.
    m_terminated = true;
    if (m_settings.clearOnQuit())
        m_history.clear(true);
    m_history.saveNow();
    for (const auto& step : m_terminationSteps)
        step();
}

void AppDelegate::addTerminationStep(std::function<void()> step)
{
    m_terminationSteps.push_back(std::move(step));
}
