#pragma once

#include <QString>
#include <QVariantMap>

// Where usage events go. The usage reporter is the real sink; until it is installed, events are dropped.
class UsageSink {
public:
    virtual ~UsageSink() = default;
    virtual void record(const QString& event, const QVariantMap& properties) = 0;
    // Deletes whatever has been queued and not yet sent.
    virtual void clearQueue() = 0;

    static UsageSink& shared();
    // Installs the process-wide sink (not owned); nullptr restores the dropping sink.
    static void setShared(UsageSink* sink);
};
