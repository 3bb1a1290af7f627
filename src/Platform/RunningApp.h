#pragma once

#include <QString>

#include <optional>

// An application that has a window on the desktop. `bundleIdentifier` is its desktop-entry ID (else its
// WM_CLASS class, else its executable's name); `localizedName` its entry's Name in the interface locale.
struct RunningApp {
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
    qint64 pid = 0;
    QString executablePath;

    bool operator==(const RunningApp&) const = default;
};
