#pragma once

#include "Platform/CrashDiagnostics.h"

#include <QString>

#include <mutex>
#include <thread>
#include <vector>

// The crash-diagnostics service over CrashSignalHandler: the records that earlier runs left in the crash
// folder are read, delivered as one payload and removed, on a worker thread started by addSubscriber(),
// which also has the handler take its module map again.
class PosixCrashDiagnostics : public CrashDiagnostics {
public:
    explicit PosixCrashDiagnostics(QString folder);
    ~PosixCrashDiagnostics() override; // waits for deliveries under way

    // Installs the crash handler for this process, writing into `folder` with this system's version and
    // architecture. Call first thing in main().
    static bool installHandler(const QString& folder);

    void addSubscriber(Subscriber* subscriber) override;

private:
    void deliver(Subscriber* subscriber);

    QString m_folder;
    std::mutex m_mutex; // one delivery at a time: a record is handed over once
    std::vector<std::thread> m_workers;
};
