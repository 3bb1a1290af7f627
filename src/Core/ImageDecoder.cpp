#include "Core/ImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace {
std::optional<QImage> read(QImageReader& reader)
{
    // The bound holds whatever the process-wide allocation limit is, which is left to Qt.
    const QSize declared = reader.size();
    if (declared.isValid()) {
        // Four bytes a pixel, as most formats decode; deeper ones meet Qt's limit at allocation.
        const qint64 bytes = qint64(declared.width()) * qint64(declared.height()) * 4;
        if (bytes > qint64(ImageDecoder::kAllocationLimitMB) * 1024 * 1024)
            return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}
} // namespace

namespace ImageDecoder {
std::optional<QImage> decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    return read(reader);
}

std::optional<QImage> load(const QString& path)
{
    QImageReader reader(path);
    return read(reader);
}
} // namespace ImageDecoder
