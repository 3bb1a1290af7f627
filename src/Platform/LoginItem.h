#pragma once

#include <QString>

// Starting the application at login: an XDG autostart entry.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // False with a readable reason on failure.
    virtual bool registerItem(QString* error) = 0;
    virtual bool unregisterItem(QString* error) = 0;
    virtual bool isRegistered() const = 0;
};

class XdgLoginItem final : public LoginItem {
public:
    // execPath: the program the entry starts; autostartDir defaults to $XDG_CONFIG_HOME/autostart.
    explicit XdgLoginItem(QString execPath = {}, QString autostartDir = {});

    QString entryPath() const;
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;
    bool isRegistered() const override;

private:
    QString m_execPath;
    QString m_autostartDir;
};
