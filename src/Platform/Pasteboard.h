#pragma once

#include "Platform/PasteboardContents.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The system clipboard as the core sees it: a change count that grows with every new owner, the list of
// types on offer (see PasteboardType) and their data.
class Pasteboard : public PasteboardContents {
public:
    virtual qint64 changeCount() = 0;
    // The change count once every owner change made so far has been seen: costs a round trip to the
    // window system, where changeCount() only looks at what has arrived.
    virtual qint64 confirmedChangeCount() = 0;
    // Has handler called, on this object's thread, at every owner change that moves the change count;
    // it replaces any handler set before. False when this pasteboard cannot tell: then only polling
    // changeCount() finds changes.
    virtual bool setChangeHandler(std::function<void()> handler) = 0;

    // The current owner's contents, read on a connection of their own so that a slow owner holds up only
    // the thread that reads. Call, use and destroy it on one thread (any). A read that passes maxBytes is
    // given up as soon as that is known.
    virtual std::unique_ptr<PasteboardContents> openContents(qsizetype maxBytes) = 0;

    // Replaces the contents with the given (type, bytes) pairs and returns the new change count.
    virtual qint64 write(const QList<std::pair<QString, QByteArray>>& items) = 0;

    // Every type on offer with its bytes, for putting the contents back later. Safe to call from any
    // thread; gives up (none) after timeoutMs.
    virtual std::optional<QList<std::pair<QString, QByteArray>>> snapshot(int timeoutMs) = 0;
};
