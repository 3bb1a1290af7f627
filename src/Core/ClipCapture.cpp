#include "Core/ClipCapture.h"

#include "Core/ClipItem.h"

qint64 ClipCapture::byteSize() const
{
    qint64 size = 0;
    if (text)
        size += text->toUtf8().size();
    for (const auto* part : {&rtfData, &htmlData, &imageData})
        if (*part)
            size += (*part)->size();
    return size;
}

ContentHash ClipCapture::contentHash() const
{
    return ClipItem::hash(kind, text, imageData, fileURLs);
}

bool ClipCapture::hasAttachments() const
{
    return rtfData.has_value() || htmlData.has_value() || imageData.has_value() || fileURLs.has_value();
}
