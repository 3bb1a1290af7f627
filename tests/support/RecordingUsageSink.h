#pragma once

#include "Core/UsageSink.h"

#include <QList>
#include <utility>

// Keeps every usage event so a test can look at them; installs itself as the shared sink while it lives.
class RecordingUsageSink final : public UsageSink {
public:
    RecordingUsageSink() { UsageSink::setShared(this); }
    ~RecordingUsageSink() override { UsageSink::setShared(nullptr); }

    void record(const QString& event, const QVariantMap& properties) override { events.append({event, properties}); }
    void clearQueue() override { ++clearCount; }

    QList<std::pair<QString, QVariantMap>> named(const QString& event) const
    {
        QList<std::pair<QString, QVariantMap>> out;
        for (const auto& e : events)
            if (e.first == event)
                out.append(e);
        return out;
    }

    QList<std::pair<QString, QVariantMap>> events;
    int clearCount = 0;
};
