#pragma once

#include <QString>

#include <optional>

// The user's secret store: string items named by a service and a key. Every call returns within a bounded
// time; a store that is locked, absent or does not answer in time gives no value and drops the write.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    virtual std::optional<QString> read(const QString& service, const QString& key) = 0;
    virtual void write(const QString& service, const QString& key, const QString& value) = 0;
    virtual void remove(const QString& service, const QString& key) = 0;
};
