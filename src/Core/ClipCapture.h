#pragma once

#include "Core/ClipKind.h"
#include "Core/ContentHash.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the pasteboard monitor read from one clipboard change, before it becomes a history entry.
// Every field has an initializer so a capture can be written with designated initializers.
struct ClipCapture {
    ClipKind kind = ClipKind::text;
    std::optional<QString> text{}; // for files: the paths joined with "\n"
    std::optional<QByteArray> rtfData{};
    std::optional<QByteArray> htmlData{};
    std::optional<QByteArray> imageData{}; // PNG
    std::optional<QStringList> fileURLs{}; // plain paths
    std::optional<QString> colorHex{};     // #RRGGBB
    std::optional<QString> sourceAppBundleID{};
    std::optional<QString> sourceAppName{};

    // UTF-8 bytes of the text plus the rich text, HTML and image bytes.
    qint64 byteSize() const;
    ContentHash contentHash() const;
    // Whether it carries anything beyond its text: rich text, HTML, an image or paths.
    bool hasAttachments() const;

    bool operator==(const ClipCapture&) const = default;
};
