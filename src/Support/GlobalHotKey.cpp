/*
 * Holds at most one grab on the key grabber and passes its presses on to onTrigger.
 */
#include "Support/GlobalHotKey.h"

#include "Platform/KeyGrabber.h"
#include "Platform/KeyMapping.h"

namespace {
GlobalHotKey* g_shared = nullptr;
} // namespace

GlobalHotKey::GlobalHotKey(KeyGrabber& grabber, QObject* parent) : QObject(parent), m_grabber(grabber) {}

GlobalHotKey::~GlobalHotKey()
{
    if (m_hotKeyRef)
        m_grabber.release(*m_hotKeyRef);
}

GlobalHotKey& GlobalHotKey::shared()
{
    if (!g_shared)
        qFatal("GlobalHotKey::shared() before the application registered one");
    return *g_shared;
}

void GlobalHotKey::setShared(GlobalHotKey* hotKey)
{
    g_shared = hotKey;
}

void GlobalHotKey::registerHotKey(quint32 keyCode, quint32 modifiers)
{
    // The old grab is released and forgotten first, so m_hotKeyRef never names a released grab.
    if (m_hotKeyRef) {
        m_grabber.release(*m_hotKeyRef);
        m_hotKeyRef.reset();
    }
    // onTrigger is looked up at each press, so it may be set or changed after registering.
    m_hotKeyRef = m_grabber.grab(keyCode, KeyMapping::modifiers(modifiers), [this] {
        if (onTrigger)
            onTrigger();
    });
}
