/*
 * Plays the server side of WebSocket on connections that TestService hands over. accept() refuses
 * or completes the handshake and adds a Link, read() cuts frames out of that link's buffer, and
 * message() records them and answers pings and closes. Sending goes through sendRaw() to the link
 * last() gives. Everything runs on the event loop, so a test must keep it turning, for instance
 * with waitUntil().
 */
#include "WebSocketPeer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSslSocket>
#include <QtEndian>

namespace tandrel::test {

// Builds an unmasked frame, as a server sends. A final text "hi" becomes 0x81 0x02 and the two
// letters; 300 bytes get the length bytes 126, 0x01, 0x2C.
QByteArray WebSocketPeer::frame(int opcode, const QByteArray& payload, bool fin)
{
    QByteArray bytes;
    bytes.append(char((fin ? 0x80 : 0) | opcode));
    const quint64 size = quint64(payload.size());
    if (size < 126) {
        bytes.append(char(size));
    } else if (size <= 0xffff) {
        bytes.append(char(126));
        bytes.append(char(size >> 8)).append(char(size & 0xff));
    } else {
        bytes.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((size >> shift) & 0xff));
    }
    return bytes + payload;
}

WebSocketPeer::WebSocketPeer(TestService& service, const QByteArray& path)
{
    // The service keeps this callback with `this` inside, so the peer must outlive any further
    // request for the path.
    service.takeOver(path, [this](QSslSocket* socket, const RecordedRequest& request, QByteArray rest) {
        accept(socket, request, std::move(rest));
    });
}

WebSocketPeer::~WebSocketPeer()
{
    // Done while m_links still exists, so a disconnected signal raised by the deletion finds its
    // Link.
    for (const auto& link : m_links)
        delete link->socket.data();
}

void WebSocketPeer::accept(QSslSocket* socket, const RecordedRequest& request, QByteArray rest)
{
    if (m_refusal != 0) {
        ++m_refused;
        socket->write("HTTP/1.1 " + QByteArray::number(m_refusal) + " Refused\r\nContent-Length: 0\r\n\r\n");
        socket->disconnectFromHost();
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        return;
    }
    const QByteArray key = request.header("Sec-WebSocket-Key").value_or(QByteArray());
    // The WebSocket standard fixes this text and the hash; a client compares the result with its
    // own before it accepts the connection.
    const QByteArray accept
        = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    // m_answer replaces the whole response, so a test can send a faulty handshake.
    socket->write(m_answer ? m_answer(accept)
                           : "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");

    auto link = std::make_unique<Link>();
    link->openedAt = std::chrono::steady_clock::now();
    link->socket = socket;
    link->buffer = std::move(rest);
    // The Link sits behind a unique_ptr, so this pointer stays good when m_links grows.
    Link* raw = link.get();
    m_links.push_back(std::move(link));
    QObject::connect(socket, &QIODevice::readyRead, this, [this, raw] { read(*raw); });
    QObject::connect(socket, &QAbstractSocket::disconnected, this, [raw] { raw->closed = true; });
    // `rest` may already hold whole frames, for which no readyRead would come.
    read(*raw);
}

void WebSocketPeer::read(Link& link)
{
    if (!link.socket)
        return;
    link.buffer += link.socket->readAll();
    for (;;) {
        const QByteArray& b = link.buffer;
        if (b.size() < 2)
            return;
        const bool fin = b[0] & 0x80;
        const int opcode = b[0] & 0x0f;
        const bool masked = b[1] & 0x80;
        quint64 size = quint8(b[1]) & 0x7f;
        qsizetype offset = 2;
        // A length of 126 or 127 is a marker: the real one follows in 2 or 8 bytes, big-endian.
        if (size == 126) {
            if (b.size() < 4)
                return;
            size = qFromBigEndian<quint16>(b.constData() + 2);
            offset = 4;
        } else if (size == 127) {
            if (b.size() < 10)
                return;
            size = qFromBigEndian<quint64>(b.constData() + 2);
            offset = 10;
        }
        const qsizetype maskAt = offset;
        if (masked)
            offset += 4;
        // Waits for the whole frame and removes nothing before that. A masked frame of 5 bytes
        // needs 2 + 4 + 5 = 11.
        if (quint64(b.size()) < quint64(offset) + size)
            return;
        QByteArray payload = b.mid(offset, qsizetype(size));
        // The 4-byte key repeats over the payload. It is read from the buffer, so this must come
        // before the removal below. Unmasked frames are counted, not rejected.
        if (masked)
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ b[maskAt + (i % 4)]);
        else
            ++link.unmaskedFrames;
        link.buffer.remove(0, offset + qsizetype(size));

        // Control frames may arrive between the fragments of a message, so they pass without
        // touching what is collected.
        if (opcode >= 0x8) {
            message(link, opcode, payload);
        } else {
            // A continuation has opcode 0 and keeps the first frame's: text "he" and a final
            // continuation "llo" arrive as one text "hello".
            if (opcode != 0)
                link.fragmentOpcode = opcode;
            link.fragments += payload;
            if (fin) {
                message(link, link.fragmentOpcode, std::exchange(link.fragments, {}));
            }
        }
        // Handling the message may have ended the socket.
        if (!link.socket)
            return;
    }
}

void WebSocketPeer::message(Link& link, int opcode, const QByteArray& payload)
{
    switch (opcode) {
    case 0x1:
        link.texts.push_back(payload);
        if (m_onText)
            m_onText(link, payload);
        break;
    case 0x2:
        link.binaries.push_back(payload);
        break;
    case 0x8: {
        if (!link.closeFrameAt)
            link.closeFrameAt = std::chrono::steady_clock::now();
        // 1005 is the standard's code for a close frame that carries no status.
        link.closeCodes.push_back(payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 1005);
        // Echoes the status code without the reason text that may follow it.
        link.socket->write(frame(0x8, payload.left(2), true));
        if (!m_lingerAfterClose)
            link.socket->disconnectFromHost();
        break;
    }
    case 0x9:
        ++link.pings;
        if (!m_withholdPongs)
            link.socket->write(frame(0xA, payload, true));
        break;
    case 0xA:
        ++link.pongs;
        break;
    default:
        break;
    }
}

void WebSocketPeer::sendFrame(int opcode, const QByteArray& payload, bool fin)
{
    sendRaw(frame(opcode, payload, fin));
}

void WebSocketPeer::sendRaw(const QByteArray& bytes)
{
    if (!m_links.empty() && last().socket)
        last().socket->write(bytes);
}

// Sends only the close frame. The disconnect follows when the client's own close frame reaches
// message(), unless m_lingerAfterClose is set.
void WebSocketPeer::close(quint16 code)
{
    QByteArray payload(2, 0);
    qToBigEndian(code, payload.data());
    sendFrame(0x8, payload);
}

void WebSocketPeer::drop()
{
    // Ends the connection with no close frame and discards unsent bytes, as a lost network would.
    if (!m_links.empty() && last().socket)
        last().socket->abort();
}

bool WebSocketPeer::waitUntil(const std::function<bool()>& condition, int safetyMs)
{
    QDeadlineTimer deadline(safetyMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // ms.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace tandrel::test
