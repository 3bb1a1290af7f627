#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Decodes images that other applications put on the clipboard. The size an image declares is checked
// before any pixel is decoded, so a small file announcing a huge picture cannot exhaust memory.
namespace ImageDecoder {
// Largest decoded image accepted, in MiB of pixel memory: Qt's own default allocation limit, which stays in
// force for what a header understates (an icon directory naming a small size over a large embedded picture).
constexpr int kAllocationLimitMB = 128;

std::optional<QImage> decode(const QByteArray& bytes);
std::optional<QImage> load(const QString& path);
} // namespace ImageDecoder
