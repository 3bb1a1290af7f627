#pragma once

#include <QString>

#include <optional>

class KeychainBackend;

// The application's string items in the user's secret store, one item per key under one service. Reads of
// a missing or unreadable item give none; writes and removals never report failure. Any thread.
class Keychain {
public:
    Keychain(KeychainBackend& backend, QString service);
    // The application's keychain, registered by the composition root.
    static Keychain& shared();
    static void setShared(Keychain* keychain);

    QString service() const { return m_service; }

    std::optional<QString> get(const QString& key) const;
    // None removes the item.
    void set(const std::optional<QString>& value, const QString& key);
    void remove(const QString& key);

private:
    KeychainBackend& m_backend;
    QString m_service;
};
