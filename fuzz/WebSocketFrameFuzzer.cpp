#include "DeviceBridge/Cloud/WebSocketFrameReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tandrel;

// Any bytes a server could send after the upgrade, arriving in pieces whose sizes the first byte
// picks: the reader gives whole messages no larger than the cap, a text only when it is UTF-8, a
// control frame of at most 125 bytes, and after a fault nothing more.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    constexpr qint64 cap = 4096;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QByteArray arrived;
    QBuffer in(&arrived);
    in.open(QIODevice::ReadOnly);
    WebSocketFrameReader reader(cap);
    bool failed = false;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        arrived.append(bytes.mid(at, piece));
        while (const std::optional<WebSocketFrameReader::Received> received = reader.next(in)) {
            using Kind = WebSocketFrameReader::Received::Kind;
            if (failed)
                std::abort(); // nothing after a fault
            switch (received->kind) {
            case Kind::text:
                if (!QByteArrayView(received->payload).isValidUtf8())
                    std::abort();
                [[fallthrough]];
            case Kind::binary:
                if (received->payload.size() > cap)
                    std::abort();
                break;
            case Kind::close:
            case Kind::ping:
            case Kind::pong:
                if (received->payload.size() > 125)
                    std::abort();
                break;
            case Kind::fault:
                failed = true;
                break;
            }
        }
    }
    return 0;
}
