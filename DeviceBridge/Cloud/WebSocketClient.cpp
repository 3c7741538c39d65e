#include "DeviceBridge/Cloud/WebSocketClient.h"

#include "DeviceBridge/Cloud/TLSConfiguration.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QtEndian>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

constexpr QByteArrayView acceptSuffix = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// An upgrade answer longer than this is not one.
constexpr qsizetype maxAnswerBytes = 16 * 1024;
constexpr quint8 finBit = 0x80;
constexpr quint8 maskBit = 0x80;
constexpr qint64 maxControlPayload = 125;
constexpr qint64 readBufferBytes = 64 * 1024;
// How long the service has to end the connection after the close handshake.
constexpr std::chrono::seconds closeWait { 1 };

// The value of one header of an answer, or none; names are compared without case.
std::optional<QByteArray> headerValue(const QList<QByteArray>& lines, QByteArrayView name)
{
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

bool hasToken(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

WebSocketClient::WebSocketClient(qint64 maxMessageBytes, QObject* parent)
    : QObject(parent)
    , m_socket(new QSslSocket(this))
    , m_reader(maxMessageBytes)
{
    m_socket->setSslConfiguration(TLSConfiguration::standard());
    // What the service sends waits in the system's buffers, not in ours, until it is read.
    m_socket->setReadBufferSize(readBufferBytes);
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, this, [this] {
        giveUp(m_state == State::closing ? m_error : u"The upgrade timed out."_s);
    });
    QObject::connect(m_socket, &QSslSocket::encrypted, this, &WebSocketClient::sendUpgrade);
    QObject::connect(m_socket, &QAbstractSocket::connected, this, [this] {
        if (m_socket->mode() == QSslSocket::UnencryptedMode)
            sendUpgrade();
    });
    QObject::connect(m_socket, &QIODevice::readyRead, this, &WebSocketClient::readAvailable);
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SslHandshakeFailedError)
            TLSConfiguration::logRefusal(m_request.url().host(), m_socket->errorString());
        if (m_error.isEmpty())
            m_error = m_socket->errorString();
    });
    QObject::connect(m_socket, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            onUnconnected();
    });
}

WebSocketClient::~WebSocketClient()
{
    // The socket is a child: nothing it says while it goes may reach this half-destroyed object.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
}

void WebSocketClient::open(const QNetworkRequest& request)
{
    if (m_state != State::idle)
        return;
    m_request = request;
    m_state = State::connecting;
    const QUrl url = request.url();
    const bool secure = url.scheme() == u"wss"_s;
    if (!secure && url.scheme() != u"ws"_s) {
        // Reported from the event loop, as every other end is.
        QMetaObject::invokeMethod(this, [this] { giveUp(u"Only ws and wss addresses can be opened."_s); },
                                  Qt::QueuedConnection);
        return;
    }
    if (request.transferTimeout() > 0)
        m_deadline.start(request.transferTimeout());
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure)
        m_socket->connectToHostEncrypted(url.host(), port);
    else
        m_socket->connectToHost(url.host(), port);
}

void WebSocketClient::sendUpgrade()
{
    std::array<quint32, 4> nonce {};
    QRandomGenerator::system()->fillRange(nonce.data(), nonce.size());
    m_key = QByteArray(reinterpret_cast<const char*>(nonce.data()), sizeof nonce).toBase64();

    const QUrl url = m_request.url();
    const int defaultPort = url.scheme() == u"wss"_s ? 443 : 80;
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']'; // an IPv6 address
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();

    QByteArray upgrade = "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " + m_key
        + "\r\n";
    for (const QByteArray& name : m_request.rawHeaderList()) {
        const QByteArray value = m_request.rawHeader(name);
        // A line break in a header would let its value write headers of its own.
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n')) {
            giveUp(u"A header of the upgrade holds a line break."_s);
            return;
        }
        upgrade += name + ": " + value + "\r\n";
    }
    m_socket->write(upgrade + "\r\n");
}

// Takes in the answer's lines; true once the blank line after its headers has come.
bool WebSocketClient::takeAnswerLines()
{
    while (m_socket->canReadLine() && m_answer.size() <= maxAnswerBytes) {
        const QByteArray line = m_socket->readLine();
        if (line == "\r\n" || line == "\n")
            return true;
        m_answer += line;
    }
    return false;
}

int WebSocketClient::answerStatus() const
{
    const QList<QByteArray> status = m_answer.left(m_answer.indexOf('\n')).trimmed().split(' ');
    return status.size() >= 2 && status[0].startsWith("HTTP/") ? status[1].toInt() : 0;
}

// The answer's status line and headers; true once the socket is open.
bool WebSocketClient::readUpgradeAnswer()
{
    if (!takeAnswerLines()) {
        if (m_answer.size() + m_socket->bytesAvailable() > maxAnswerBytes)
            giveUp(u"The upgrade answer is too long."_s);
        return false;
    }
    if (const int status = answerStatus(); status != 101) {
        m_refusedStatus = status;
        giveUp(u"The service answered the upgrade with status %1."_s.arg(status));
        return false;
    }
    const QList<QByteArray> lines = m_answer.split('\n');
    const QByteArray expected = QCryptographicHash::hash(m_key + acceptSuffix.toByteArray(), QCryptographicHash::Sha1).toBase64();
    const bool upgraded = hasToken(headerValue(lines, "Upgrade").value_or(QByteArray()), "websocket")
        && hasToken(headerValue(lines, "Connection").value_or(QByteArray()), "upgrade");
    // Nothing was offered, so an extension or protocol the answer picks is one this side cannot speak.
    const bool plain = !headerValue(lines, "Sec-WebSocket-Extensions") && !headerValue(lines, "Sec-WebSocket-Protocol");
    if (!upgraded || headerValue(lines, "Sec-WebSocket-Accept") != expected || !plain) {
        giveUp(u"The upgrade answer is not a WebSocket's."_s);
        return false;
    }
    m_answer.clear();
    m_deadline.stop();
    m_state = State::open;
    emit opened();
    return m_state == State::open;
}

void WebSocketClient::readAvailable()
{
    if (m_state == State::connecting && !readUpgradeAnswer())
        return;
    while (m_state == State::open) {
        const std::optional<WebSocketFrameReader::Received> received = m_reader.next(*m_socket);
        if (!received)
            break;
        // The message is taken out of the reader first, so that the receiver holds its only copy.
        take(*received);
    }
    // Once a close is under way nothing more is handed over; what still comes is read and dropped,
    // so that the socket is not reset with unread bytes before the service has read the close.
    if (m_state == State::closing)
        m_socket->skip(m_socket->bytesAvailable());
}

void WebSocketClient::take(const WebSocketFrameReader::Received& received)
{
    using Kind = WebSocketFrameReader::Received::Kind;
    switch (received.kind) {
    case Kind::text:
        emit textReceived(received.payload);
        return;
    case Kind::binary:
        emit binaryReceived(received.payload);
        return;
    case Kind::ping:
        sendFrame(pongFrame, received.payload);
        return;
    case Kind::pong:
        emit pong(received.payload);
        return;
    case Kind::close:
        // The answer repeats the code; the service then ends the connection.
        if (!m_closeSent)
            sendFrame(closeFrame, received.payload.first(std::min<qsizetype>(2, received.payload.size())));
        startClosing();
        return;
    case Kind::fault:
        fail(CloseCode(quint16(received.faultCode)), received.faultReason);
        return;
    }
}

bool WebSocketClient::sendText(QByteArrayView utf8)
{
    return m_state == State::open && sendFrame(text, utf8);
}

bool WebSocketClient::ping(QByteArrayView payload)
{
    return m_state == State::open && payload.size() <= maxControlPayload && sendFrame(pingFrame, payload);
}

// One masked frame: a client's frames are always masked, with a key the service cannot guess.
bool WebSocketClient::sendFrame(Opcode opcode, QByteArrayView payload)
{
    const auto length = quint64(payload.size());
    QByteArray frame;
    frame.reserve(payload.size() + 14);
    frame.append(char(finBit | opcode));
    if (length <= 125) {
        frame.append(char(maskBit | length));
    } else if (length <= 0xFFFF) {
        frame.append(char(maskBit | 126));
        frame.append(2, '\0');
        qToBigEndian(quint16(length), frame.data() + frame.size() - 2);
    } else {
        frame.append(char(maskBit | 127));
        frame.append(8, '\0');
        qToBigEndian(length, frame.data() + frame.size() - 8);
    }
    const quint32 key = QRandomGenerator::system()->generate();
    frame.append(reinterpret_cast<const char*>(&key), 4);
    const qsizetype payloadAt = frame.size();
    frame.append(payload);
    char* out = frame.data() + payloadAt;
    const char* mask = frame.constData() + payloadAt - 4;
    for (qsizetype i = 0; i < payload.size(); ++i)
        out[i] = char(out[i] ^ mask[i % 4]);
    return m_socket->write(frame) == frame.size();
}

void WebSocketClient::close(CloseCode code)
{
    if (m_state != State::open) {
        if (m_state == State::connecting)
            abort();
        return;
    }
    std::array<char, 2> payload {};
    qToBigEndian(quint16(code), payload.data());
    sendFrame(closeFrame, QByteArrayView(payload.data(), qsizetype(payload.size())));
    startClosing();
}

// The service ends the connection once both sides have said goodbye; one that does not is cut off.
void WebSocketClient::startClosing()
{
    m_closeSent = true;
    m_state = State::closing;
    m_reader.reset();
    m_deadline.start(closeWait);
}

void WebSocketClient::fail(CloseCode code, const QString& reason)
{
    m_error = reason;
    close(code);
}

// An upgrade that did not succeed: nothing to say goodbye to.
void WebSocketClient::giveUp(const QString& reason)
{
    m_error = reason;
    abort();
}

void WebSocketClient::abort()
{
    if (m_state == State::ended)
        return;
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        onUnconnected(); // never connected: the socket will not change state
    else
        m_socket->abort();
}

void WebSocketClient::onUnconnected()
{
    if (m_state == State::ended || m_state == State::idle)
        return;
    // A refusal may come with the end of the connection: its status counts all the same.
    if (m_state == State::connecting && takeAnswerLines() && answerStatus() != 101)
        m_refusedStatus = answerStatus();
    m_state = State::ended;
    m_deadline.stop();
    m_reader.reset();
    emit ended();
}

} // namespace tandrel
