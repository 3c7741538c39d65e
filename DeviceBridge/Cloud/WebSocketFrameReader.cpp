/*
 * Turns the bytes waiting in a device into whole messages, control frames or one last fault. Each
 * pass of `next` either reads a header, which sets `m_frame`, or drains that frame's payload, and
 * `finishFrame` clears `m_frame` and decides what the frame completes. Data fragments gather in
 * `m_message` and control payloads in `m_control`, since a ping may arrive between two fragments.
 * All progress is kept in members, so a call that runs out of bytes resumes where it stopped.
 */
#include "DeviceBridge/Cloud/WebSocketFrameReader.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// The same value as `maskBit`, but this one is tested in the header's first byte and the mask bit
// in the second.
constexpr quint8 finBit = 0x80;
constexpr quint8 reservedBits = 0x70;
constexpr quint8 maskBit = 0x80;
constexpr qint64 maxControlPayload = 125;

// The codes a peer may send in a close frame; the others are reserved or only for local use.
bool isSendableCloseCode(quint16 code)
{
    // Refuses 1004 to 1006 and 1012 to 2999, for example.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

} // namespace

// Gives one result per call, so call it again until it gives none. With "Hel" unfinished, a ping,
// then "lo" final, the first call passes over the fragment and gives the ping, and the second
// gives the text "Hello".
std::optional<WebSocketFrameReader::Received> WebSocketFrameReader::next(QIODevice& in)
{
    while (!m_failed) {
        if (!m_frame) {
            if (std::optional<Received> faulty = readHeader(in))
                return faulty;
            if (!m_frame)
                return std::nullopt;
        }
        if (std::optional<Received> received = readPayload(in))
            return received;
        // No result has two meanings: a frame still set waits for bytes, while a cleared one was a
        // fragment, so the loop goes on to the next header.
        if (m_frame)
            return std::nullopt; // the payload is not all here yet
    }
    return std::nullopt;
}

void WebSocketFrameReader::reset()
{
    // `m_failed` is left as it is, so a reader that met a fault stays silent after a reset.
    m_frame.reset();
    m_message.clear();
    m_messageOpcode = 0;
    m_control.clear();
}

// Reads and checks a frame's header when it is all here; gives a fault only.
std::optional<WebSocketFrameReader::Received> WebSocketFrameReader::readHeader(QIODevice& in)
{
    std::array<uchar, 10> head {};
    // Peeking leaves an incomplete header in the device, to be looked at again in full on the next
    // call.
    const qint64 peeked = in.peek(reinterpret_cast<char*>(head.data()), qint64(head.size()));
    if (peeked < 2)
        return std::nullopt;
    const quint8 lengthCode = head[1] & 0x7F;
    // The bytes 81 7E 01 00 have length code 126, so the header is 4 bytes and the length is 256.
    const qint64 headerBytes = lengthCode == 127 ? 10 : lengthCode == 126 ? 4 : 2;
    if (peeked < headerBytes)
        return std::nullopt;
    in.skip(headerBytes);
    const quint64 length = lengthCode == 127 ? qFromBigEndian<quint64>(head.data() + 2)
        : lengthCode == 126                  ? qFromBigEndian<quint16>(head.data() + 2)
                                             : lengthCode;
    const auto opcode = quint8(head[0] & 0x0F);
    const bool fin = head[0] & finBit;

    if (head[0] & reservedBits)
        return fault(protocolError, u"A frame uses a reserved bit."_s);
    if (head[1] & maskBit)
        return fault(protocolError, u"The service masked a frame."_s);
    if (length >> 63)
        return fault(protocolError, u"A frame's length has its top bit set."_s);
    // Control frames are settled first because they may come inside an open message and must not
    // touch its opcode or its size count. They must have the fin bit, which is why `finishFrame`
    // does not look at it for them.
    if (opcode & 0x8) {
        if (opcode != closeFrame && opcode != pingFrame && opcode != pongFrame)
            return fault(protocolError, u"A frame has an unknown opcode."_s);
        if (!fin || length > quint64(maxControlPayload))
            return fault(protocolError, u"A control frame is fragmented or too long."_s);
    } else if (opcode == continuation ? m_messageOpcode == 0 : opcode != text && opcode != binary) {
        return fault(protocolError, u"A frame continues no message or has an unknown opcode."_s);
    } else if (opcode != continuation && m_messageOpcode != 0) {
        return fault(protocolError, u"A message began inside another."_s);
    } else if (length > quint64(m_maxMessageBytes - m_message.size())) {
        return fault(tooMuchData, u"A message is over the size cap."_s);
    } else {
        if (opcode != continuation)
            m_messageOpcode = opcode;
        // The exact size when the message is one frame: growing a large buffer would copy it.
        const qint64 needed = m_message.size() + qint64(length);
        // Fragments at least double the buffer, up to the cap: with 100 bytes held in a capacity
        // of 100, a frame of 20 needs 120 and reserves 200. The cap cannot cut below what is
        // needed, as the size check came before.
        if (needed > m_message.capacity())
            m_message.reserve(qsizetype(std::min(m_maxMessageBytes, std::max(needed, 2 * m_message.capacity()))));
    }
    m_frame = Frame { opcode, fin, qint64(length) };
    return std::nullopt;
}

// Reads what is here of the frame's payload; once it is whole, gives what the frame completes.
std::optional<WebSocketFrameReader::Received> WebSocketFrameReader::readPayload(QIODevice& in)
{
    QByteArray& target = m_frame->opcode & 0x8 ? m_control : m_message;
    const qint64 read = std::min(m_frame->length, in.bytesAvailable());
    // An empty frame reads nothing and goes straight on to be finished.
    if (read > 0) {
        const qsizetype at = target.size();
        target.resize(at + qsizetype(read));
        const qint64 got = in.read(target.data() + at, read);
        // Cuts the buffer back to what was really read; a failed read counts as zero bytes.
        target.resize(at + qsizetype(std::max<qint64>(got, 0)));
        m_frame->length -= std::max<qint64>(got, 0);
    }
    if (m_frame->length > 0)
        return std::nullopt;
    return finishFrame();
}

// What the whole frame completes; none for a fragment that does not end its message.
std::optional<WebSocketFrameReader::Received> WebSocketFrameReader::finishFrame()
{
    const Frame frame = *std::exchange(m_frame, std::nullopt);
    switch (frame.opcode) {
    case closeFrame: {
        QByteArray payload = std::exchange(m_control, {});
        if (payload.size() == 1)
            return fault(protocolError, u"A close frame is one byte long."_s);
        if (payload.size() >= 2 && !isSendableCloseCode(qFromBigEndian<quint16>(payload.constData())))
            return fault(protocolError, u"A close frame has a code no peer sends."_s);
        // An empty close payload is valid, hence the smaller of 2 and its size: the slice then
        // starts at 0.
        if (!QByteArrayView(payload).sliced(std::min<qsizetype>(2, payload.size())).isValidUtf8())
            return fault(invalidData, u"A close frame's reason is not UTF-8."_s);
        return Received { Received::Kind::close, std::move(payload) };
    }
    case pingFrame:
        return Received { Received::Kind::ping, std::exchange(m_control, {}) };
    case pongFrame:
        return Received { Received::Kind::pong, std::exchange(m_control, {}) };
    default:
        break;
    }
    if (!frame.fin)
        return std::nullopt;
    // With the opcode back at 0, the next data frame has to start a new message.
    const quint8 opcode = std::exchange(m_messageOpcode, 0);
    // Taken out, so that the receiver holds the message's only copy.
    QByteArray message = std::exchange(m_message, {});
    // Checked over the whole message, since a character may be split between two fragments.
    if (opcode == text && !QByteArrayView(message).isValidUtf8())
        return fault(invalidData, u"A text message is not UTF-8."_s);
    return Received { opcode == text ? Received::Kind::text : Received::Kind::binary, std::move(message) };
}

WebSocketFrameReader::Received WebSocketFrameReader::fault(CloseCode code, const QString& reason)
{
    m_failed = true;
    reset();
    return { Received::Kind::fault, {}, code, reason };
}

} // namespace tandrel
