/*
 * Starts the monitor at once when the history is ready; otherwise a one-shot connection starts it
 * later, and launch() returns without waiting.
 */
#include "App/MonitorStep.h"

#include "Core/ClipboardMonitor.h"
#include "Core/HistoryStore.h"

MonitorStep::MonitorStep(ClipboardMonitor& monitor, HistoryStore& history) : m_monitor(monitor), m_history(history) {}

void MonitorStep::launch()
{
    if (m_history.isReady())
        m_monitor.start();
    else
        QObject::connect(&m_history, &HistoryStore::ready, &m_monitor, &ClipboardMonitor::start,
                         Qt::SingleShotConnection);
}
