#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class AppSettings;

// The ten synchronised settings. The blob is its JSON text with keys sorted, compact, in UTF-8; a field
// without a value is left out, so equal values always give equal blobs.
struct SyncPayload {
    std::optional<QString> languageCode;
    std::optional<int> historyLimit;
    std::optional<int> historyRetentionDays;
    std::optional<bool> moveToTopOnPaste;
    std::optional<bool> alwaysPlainText;
    std::optional<bool> restoreClipboardAfterPaste;
    std::optional<bool> clearOnQuit;
    std::optional<bool> builtInExclusionsEnabled;
    std::optional<QStringList> excludedBundleIDs;
    std::optional<bool> improveDataSharing;
    // The blob named a language that is not one of ours: the local choice stays, where a blob without a
    // language makes the interface follow the system.
    bool languageRejected = false;

    static SyncPayload from(const AppSettings& settings);
    // Writes the values through the store's own setters: the language always (none: follow the system),
    // every other field only when it has a value.
    void apply(AppSettings& settings) const;

    QString blob() const;
    // None when the text is not a JSON object. A value of the wrong type or outside what the settings
    // accept (a limit below 1, a negative retention, a list with a non-string) is left out.
    static std::optional<SyncPayload> fromBlob(const QString& blob);

    bool operator==(const SyncPayload&) const = default;
};
