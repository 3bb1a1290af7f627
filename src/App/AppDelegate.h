#pragma once

#include "Platform/Scheduler.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class HistoryStore;
class LaunchStep;

// Owns the start-up order, the hourly prune and the work done at quit. Each subsystem takes part in the
// launch through a LaunchStep that the composition root adds, in the order the steps are to run.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int kPruneIntervalMs = 3600 * 1000;

    // The hourly prune runs on scheduler.
    AppDelegate(AppSettings& settings, HistoryStore& history, Scheduler& scheduler, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Appends a step to the launch; its name says what the step starts.
    void addLaunchStep(const QString& name, std::unique_ptr<LaunchStep> step);
    void addLaunchStep(const QString& name, std::function<void()> step);
    // The steps' names, in the order they run.
    QStringList launchStepNames() const;
    // Appends work done at quit, after the history is on disk.
    void addTerminationStep(std::function<void()> step);

    // Runs the launch steps once each, in the order added, then starts the hourly prune.
    void applicationDidFinishLaunching();
    // Clears (when asked) and writes the history at once. Runs once, however many ways quitting is reported.
    void applicationWillTerminate();

private:
    void pruneLater();

    AppSettings& m_settings;
    HistoryStore& m_history;
    struct NamedStep {
        QString name;
        std::unique_ptr<LaunchStep> step;
    };
    std::vector<NamedStep> m_launchSteps;
    std::vector<std::function<void()>> m_terminationSteps;
    Scheduler& m_scheduler;
    std::optional<Scheduler::TaskID> m_prune;
    bool m_terminated = false;
};
