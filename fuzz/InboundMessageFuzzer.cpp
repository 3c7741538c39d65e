#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/InboundMessage.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tandrel;

// Any frame the service could send: it decodes or fails with one of the two decoding errors, and
// whatever JSON it holds survives a round trip through the writer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView frame(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        InboundMessage::decode(frame);
    } catch (const DecodingError&) {
    } catch (const BridgeError&) {
    }
    try {
        const JSONValue value = JSONValue::parse(frame);
        const QByteArray written = JSCompatibleJSON::utf8(value);
        if (JSCompatibleJSON::utf8(JSONValue::parse(QByteArrayView(written))) != written)
            std::abort();
    } catch (const DecodingError&) {
    }
    return 0;
}
