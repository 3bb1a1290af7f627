#pragma once

#include "App/LaunchStep.h"

class ClipboardMonitor;
class HistoryStore;

// Starts the clipboard monitor once the history is ready: captures go into the history. The monitor was
// made at launch, so what is copied meanwhile is seen at its first poll. No other step waits for it.
class MonitorStep final : public LaunchStep {
public:
    MonitorStep(ClipboardMonitor& monitor, HistoryStore& history);
    void launch() override;

private:
    ClipboardMonitor& m_monitor;
    HistoryStore& m_history;
};
