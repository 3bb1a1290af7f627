#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class KeychainBackend;

// The application's string items in the user's secret store, one item per key under one service. Reads of
// a missing or unreadable item give none; writes and removals never report failure. Any thread.
class Keychain {
public:
    // The suffix after the bundle identifier in the application's service name.
    static inline const QString kServiceSuffix = QStringLiteral(".cloud");

    Keychain(KeychainBackend& backend, QString service);
    // The application's service: the bundle identifier followed by kServiceSuffix.
    static QString serviceFor(const QString& bundleIdentifier);
    // The application's keychain, registered by the composition root.
    static Keychain& shared();
    static void setShared(Keychain* keychain);

    QString service() const { return m_service; }

    std::optional<QString> get(const QString& key) const;
    // None removes the item.
    void set(const std::optional<QString>& value, const QString& key);
    void remove(const QString& key);

    // Moves the items of these keys that an earlier build kept under another service name to this one. An item
    // this service already holds stays as it is. The earlier item is removed only once its copy reads back
    // here, so a keychain that is locked or missing keeps it for the next launch.
    void moveItems(const QString& earlierService, const QStringList& keys);

private:
    KeychainBackend& m_backend;
    QString m_service;
};
