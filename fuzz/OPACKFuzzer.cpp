#include "MacKit/Companion/OPACK.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tandrel;

// Any message body: it decodes or fails with a decoding error, and what it decodes to survives a
// round trip through the encoder (a value holding a NaN equals nothing, so only its bytes are compared).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const OPACK value = OPACK::decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        const QByteArray written = value.encoded();
        if (OPACK::decode(written).encoded() != written)
            std::abort();
    } catch (const OPACK::DecodeError&) {
    }
    return 0;
}
