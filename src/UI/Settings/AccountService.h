#pragma once

#include <QObject>
#include <QString>

// What the account pane shows of the cloud account and settings synchronisation, and what it asks of them.
// Changes are reported on the main thread.
class AccountService : public QObject {
    Q_OBJECT
public:
    struct State {
        bool signedIn = false;
        QString email; // may be empty while signed in
    };

    using QObject::QObject;

    virtual State state() const = 0;
    virtual void signIn() = 0;
    // The signed-out state is reported before this returns.
    virtual void signOut() = 0;
    virtual bool syncEnabled() const = 0;
    virtual void setSyncEnabled(bool enabled) = 0;

signals:
    void stateChanged();
    void syncEnabledChanged();
};
