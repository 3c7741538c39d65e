#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

namespace tandrel {

// Reads the frames a WebSocket server sends (RFC 6455) from a device and gives what they carry: whole
// data messages over their fragments, control frames, or the fault that ends the connection with its
// close code. A payload is read straight into the message it belongs to, with no buffer of its own in
// between, and a message over the size cap is refused from its frame header, before its payload is
// read. Only Qt Core, so a fuzzer can drive it from a buffer.
class WebSocketFrameReader {
public:
    enum CloseCode : quint16 {
        normal = 1000,
        goingAway = 1001,
        protocolError = 1002,
        invalidData = 1007,
        tooMuchData = 1009,
    };

    struct Received {
        enum class Kind { text, binary, close, ping, pong, fault };
        Kind kind;
        QByteArray payload; // a text is checked UTF-8; a close's is its code and its UTF-8 reason, checked
        CloseCode faultCode = protocolError;
        QString faultReason;
    };

    explicit WebSocketFrameReader(qint64 maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) { }

    // The next thing the bytes at hand complete, or none until more arrive. After a fault nothing more
    // is read.
    std::optional<Received> next(QIODevice& in);
    // Forgets a message and a frame under way (once a close is under way).
    void reset();

private:
    enum Opcode : quint8 { continuation = 0x0, text = 0x1, binary = 0x2, closeFrame = 0x8, pingFrame = 0x9, pongFrame = 0xA };
    struct Frame {
        quint8 opcode;
        bool fin;
        qint64 length;
    };

    std::optional<Received> readHeader(QIODevice& in);
    std::optional<Received> readPayload(QIODevice& in);
    std::optional<Received> finishFrame();
    Received fault(CloseCode code, const QString& reason);

    qint64 m_maxMessageBytes;
    bool m_failed = false;
    std::optional<Frame> m_frame; // the frame whose payload is being read
    QByteArray m_message;         // the data message so far, over its frames
    quint8 m_messageOpcode = 0;   // text or binary while a message is open
    QByteArray m_control;
};

} // namespace tandrel
