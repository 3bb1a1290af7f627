#pragma once

// Whether the application may post synthetic input to other applications.
class AccessTrust {
public:
    virtual ~AccessTrust() = default;
    virtual bool isTrusted() = 0;
};
