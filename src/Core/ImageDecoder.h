#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Decodes images that other applications put on the clipboard. The size an image declares is checked
// before any pixel is decoded, so a small file announcing a huge picture cannot exhaust memory.
namespace ImageDecoder {
// Largest decoded image accepted, in MiB of pixel memory.
constexpr int kAllocationLimitMB = 256;

std::optional<QImage> decode(const QByteArray& bytes);
std::optional<QImage> load(const QString& path);
} // namespace ImageDecoder
