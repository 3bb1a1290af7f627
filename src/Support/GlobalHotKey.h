#pragma once

#include <QObject>

#include <functional>
#include <optional>

class KeyGrabber;

// One system-wide hot key whose presses call onTrigger (and reach no other application).
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    explicit GlobalHotKey(KeyGrabber& grabber, QObject* parent = nullptr);
    ~GlobalHotKey() override;
    // The run's hot key, as registered by the composition root.
    static GlobalHotKey& shared();
    // Registers the run's hot key (not owned); nullptr unregisters it.
    static void setShared(GlobalHotKey* hotKey);

    // A virtual key code and a Carbon modifier mask (see KeyMapping); replaces any earlier hot key. A
    // combination that cannot be taken leaves the key doing nothing.
    void registerHotKey(quint32 keyCode, quint32 modifiers);

    std::function<void()> onTrigger;

private:
    KeyGrabber& m_grabber;
    std::optional<int> m_hotKeyRef;
};
