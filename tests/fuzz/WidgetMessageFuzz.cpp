// Arbitrary bytes as one line from the companion, through the widget message decoder. A line that decodes must
// encode (every number read is finite), and what is written must read back to the same text.
#include "Core/Companion/WidgetMessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<WidgetMessage> message =
        WidgetMessage::decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!message)
        return 0;
    const std::optional<QByteArray> text = message->encode();
    if (!text || text->contains('\n'))
        std::abort();
    const std::optional<WidgetMessage> again = WidgetMessage::decode(*text);
    if (!again || again->encode() != text)
        std::abort();
    return 0;
}
