#include "Support/GlobalHotKey.h"

#include "Platform/KeyGrabber.h"
#include "Platform/KeyMapping.h"
#include "Platform/X11/X11KeyGrabber.h"

GlobalHotKey::GlobalHotKey(KeyGrabber& grabber, QObject* parent) : QObject(parent), m_grabber(grabber) {}

GlobalHotKey::~GlobalHotKey()
{
    if (m_hotKeyRef)
        m_grabber.release(*m_hotKeyRef);
}

GlobalHotKey& GlobalHotKey::shared()
{
    static GlobalHotKey hotKey(X11KeyGrabber::shared());
    return hotKey;
}

void GlobalHotKey::registerHotKey(quint32 keyCode, quint32 modifiers)
{
    if (m_hotKeyRef) {
        m_grabber.release(*m_hotKeyRef);
        m_hotKeyRef.reset();
    }
    m_hotKeyRef = m_grabber.grab(keyCode, KeyMapping::modifiers(modifiers), [this] {
        if (onTrigger)
            onTrigger();
    });
}
