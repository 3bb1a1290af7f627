#include "App/AppDelegate.h"

#include "App/FunctionStep.h"
#include "App/LaunchStep.h"
#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"

#include <QTimer>

AppDelegate::AppDelegate(AppSettings& settings, HistoryStore& history, QObject* parent)
    : QObject(parent), m_settings(settings), m_history(history)
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::addLaunchStep(std::unique_ptr<LaunchStep> step)
{
    m_launchSteps.push_back(std::move(step));
}

void AppDelegate::addLaunchStep(std::function<void()> step)
{
    addLaunchStep(std::make_unique<FunctionStep>(std::move(step)));
}

void AppDelegate::applicationDidFinishLaunching()
{
    for (const auto& step : m_launchSteps)
        step->launch();

    // The store pruned once when it was made; the timer's first prune comes an hour later.
    m_pruneTimer = new QTimer(this);
    m_pruneTimer->setInterval(m_pruneIntervalMs);
    connect(m_pruneTimer, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_history.prune(); }, Qt::QueuedConnection);
    });
    m_pruneTimer->start();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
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

void AppDelegate::setPruneIntervalMs(int ms)
{
    m_pruneIntervalMs = ms;
    if (m_pruneTimer)
        m_pruneTimer->setInterval(ms);
}
