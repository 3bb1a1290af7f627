/*
 * Keeps a pointer to the current sink that is never null, because a sink that discards everything
 * stands in.
 */
#include "Core/UsageSink.h"

namespace {
class DroppingSink final : public UsageSink {
public:
    void record(const QString&, const QVariantMap&) override {}
    void clearQueue() override {}
};

DroppingSink g_dropping;
UsageSink* g_current = &g_dropping;
} // namespace

UsageSink& UsageSink::shared()
{
    return *g_current;
}

void UsageSink::setShared(UsageSink* sink)
{
    g_current = sink ? sink : &g_dropping;
}
