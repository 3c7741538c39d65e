#include "MacKit/Companion/OPACK.h"
#include "MacKit/Companion/TLV8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tandrel;

// Any pairing record: it decodes or fails with a decoding error, and each value it holds comes back
// whole from the encoder's items.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const TLV8::Record record = TLV8::decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        std::vector<std::pair<quint8, QByteArray>> items(record.items().begin(), record.items().end());
        if (TLV8::decode(TLV8::encode(items)) != record)
            std::abort();
    } catch (const OPACK::DecodeError&) {
    }
    return 0;
}
