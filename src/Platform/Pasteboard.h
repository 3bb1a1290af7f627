#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The system clipboard as the core sees it: a change count that grows with every new owner, the list of
// types on offer (see PasteboardType) and their data.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual qint64 changeCount() = 0;
    // None when the owner gives no list at all (as opposed to an empty one).
    virtual std::optional<QStringList> types() = 0;
    // The bytes of one type; none when it is not on offer or the owner did not answer in time.
    virtual std::optional<QByteArray> data(const QString& type) = 0;

    // Replaces the contents with the given (type, bytes) pairs and returns the new change count.
    virtual qint64 write(const QList<std::pair<QString, QByteArray>>& items) = 0;

    // Every type on offer with its bytes, for putting the contents back later. Safe to call from any
    // thread; gives up (none) after timeoutMs.
    virtual std::optional<QList<std::pair<QString, QByteArray>>> snapshot(int timeoutMs) = 0;
};
