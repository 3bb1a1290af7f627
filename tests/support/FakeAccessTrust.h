#pragma once

#include "Platform/AccessTrust.h"

// Trust as the test sets it.
class FakeAccessTrust final : public AccessTrust {
public:
    explicit FakeAccessTrust(bool trusted = true) : trusted(trusted) {}
    bool isTrusted() override { return trusted; }
    bool trusted;
};
