/*
 * Routes registering and unregistering through one function that counts the call and then either
 * fails or stores the new state.
 */
#pragma once

#include "Platform/LoginItem.h"

// Records registrations; can be told to fail.
class FakeLoginItem final : public LoginItem {
public:
    bool registerItem(QString* error) override { return apply(true, error); }
    bool unregisterItem(QString* error) override { return apply(false, error); }
    bool isRegistered() const override { return registered; }

    bool registered = false;
    bool fail = false;
    int calls = 0;

private:
    bool apply(bool on, QString* error)
    {
        // Failed attempts count too.
        ++calls;
        if (fail) {
            // The caller may pass no error string; a failure leaves `registered` unchanged.
            if (error)
                *error = QStringLiteral("denied");
            return false;
        }
        registered = on;
        return true;
    }
};
