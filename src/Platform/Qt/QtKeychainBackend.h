#pragma once

#include "Platform/KeychainBackend.h"

#include <memory>

// The Secret Service through QtKeychain (never its plain-file fallback). QtKeychain's jobs are
// asynchronous and need an event loop, and its job queue belongs to the thread of its first job, so every
// job of the process runs, one after the other, on one keychain thread that lives as long as the process,
// while the caller waits at most mainThreadWaitMs on the main thread and otherThreadWaitMs elsewhere.
// While a job that ran out of time has not answered, reads give none at once and writes are queued
// without waiting, so a service that hangs costs the main thread one bounded wait, not one per call.
class QtKeychainBackend final : public KeychainBackend {
public:
    explicit QtKeychainBackend(int mainThreadWaitMs = 500, int otherThreadWaitMs = 5000);

    std::optional<QString> read(const QString& service, const QString& key) override;
    void write(const QString& service, const QString& key, const QString& value) override;
    void remove(const QString& service, const QString& key) override;

    // True while a job that ran out of time is still waiting for the service.
    static bool stalled();

    struct Outcome;
    enum class Op { read, write, remove };

private:
    static std::shared_ptr<Outcome> submit(Op op, const QString& service, const QString& key, const QString& value);
    bool await(const std::shared_ptr<Outcome>& outcome) const;

    int m_mainThreadWaitMs;
    int m_otherThreadWaitMs;
};
