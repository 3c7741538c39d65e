/*
 * Carries typed frames over one transport and matches answers to what was asked. A frame is a type
 * byte, a three-byte big-endian length and a body; send() builds it and readFrame() takes it
 * apart, and requests, events and pairing exchanges all go through these two. After
 * enableEncryption() non-empty bodies are sealed with a separate counter for each direction, so
 * frames must be handled in the order they were sent. While waiting, request() and exchangeAuth()
 * discard frames that do not fit.
 */
#include "MacKit/Companion/CompanionConnection.h"

#include "MacKit/Companion/CompanionCrypto.h"
#include "MacKit/Companion/WithTimeout.h"

#include <QRandomGenerator>

namespace tandrel {

namespace {

// The most that the header's three length bytes can express.
constexpr quint32 largestBody = 0xFFFFFF;
constexpr qsizetype tagSize = 16;
constexpr qint64 requestKind = 2;
constexpr qint64 eventKind = 1;
constexpr qint64 answerKind = 3;
const QString waitingText = QStringLiteral("waiting for the Apple TV");

bool carriesOPACK(quint8 type) { return type == 0x07 || type == 0x08 || type == 0x09; }
bool isPairingAnswer(quint8 type) { return type == 0x04 || type == 0x06; }

OPACK message(const QString& name, qint64 kind, OPACK::Dict content, qint64 id)
{
    return OPACK(OPACK::Dict {
        { QStringLiteral("_i"), OPACK(name) },
        { QStringLiteral("_t"), OPACK(kind) },
        { QStringLiteral("_c"), OPACK(std::move(content)) },
        { QStringLiteral("_x"), OPACK(id) },
    });
}

} // namespace

std::optional<CompanionConnection::Frame> CompanionConnection::frameFromRaw(quint8 raw)
{
    // 0x02 lies inside the range but names no frame type.
    if (raw == 0x01 || (raw >= 0x03 && raw <= 0x09))
        return Frame(raw);
    return std::nullopt;
}

CompanionConnection::CompanionConnection(std::shared_ptr<CompanionTransport> transport, double timeout,
    std::optional<qint64> firstId)
    : m_transport(std::move(transport))
    , m_timeout(timeout)
    , m_xid(firstId.value_or(QRandomGenerator::global()->bounded(1, 65536)))
{
}

void CompanionConnection::enableEncryption(QByteArray output, QByteArray input)
{
    m_outKey = std::move(output);
    m_inKey = std::move(input);
    // The counters form the nonces, so new keys start again from zero in both directions.
    m_outCounter = 0;
    m_inCounter = 0;
}

QCoro::Task<void> CompanionConnection::send(Frame frame, QByteArray payload)
{
    // An empty payload is sent unsealed even with keys installed and uses up no nonce; readFrame()
    // treats an empty body the same way.
    const bool seals = m_outKey && !payload.isEmpty();
    // The header states the sealed size, so the tag counts towards the limit: with keys, the
    // longest payload is 0xFFFFFF - 16 = 16,777,199 bytes.
    const quint64 length = quint64(payload.size()) + (seals ? tagSize : 0);
    if (length > largestBody)
        throw CompanionError::protocolError(QStringLiteral("message too large"));
    QByteArray bytes;
    bytes.reserve(qsizetype(4 + length));
    bytes.append(char(frame));
    // Most significant byte first: a length of 300 is written 00 01 2C.
    bytes.append(char((length >> 16) & 0xFF));
    bytes.append(char((length >> 8) & 0xFF));
    bytes.append(char(length & 0xFF));
    if (seals) {
        // At this point bytes holds just the four header bytes, which are authenticated along with
        // the payload. Nothing else may be appended before this call, since readFrame() passes
        // only the received header when it opens a body.
        bytes.append(CompanionCrypto::seal(payload, *m_outKey, CompanionCrypto::counterNonce(m_outCounter), bytes));
        ++m_outCounter;
    } else {
        bytes.append(payload);
    }
    QCoro::Task<void> sending = m_transport->send(std::move(bytes));
    co_await std::move(sending);
}

QCoro::Task<CompanionConnection::Received> CompanionConnection::receive()
{
    QCoro::Task<Received> reading = readFrame();
    co_return co_await std::move(reading);
}

// One frame under a fresh time-out, in at most two reads so nothing of the next frame is taken.
QCoro::Task<CompanionConnection::Received> CompanionConnection::readFrame()
{
    // Named lambdas and tasks, not temporaries of the co_await: GCC 12 destroys those twice.
    std::shared_ptr<CompanionTransport> transport = m_transport;
    // Captures the transport rather than this, so it can be called whatever happens to the
    // connection object.
    std::function<void()> closeTransport = [transport] { transport->close(); };
    auto read = [this, transport]() -> QCoro::Task<Received> {
        QCoro::Task<QByteArray> readingHeader = transport->receive(4);
        const QByteArray header = co_await std::move(readingHeader);
        // The quint8 casts matter where char is signed: a length byte of 0x80 or more would
        // otherwise turn negative.
        const qsizetype length = (qsizetype(quint8(header[1])) << 16) | (qsizetype(quint8(header[2])) << 8) | quint8(header[3]);
        QByteArray body;
        if (length > 0) {
            QCoro::Task<QByteArray> readingBody = transport->receive(length);
            body = co_await std::move(readingBody);
        }
        if (m_inKey && !body.isEmpty()) {
            body = CompanionCrypto::open(body, *m_inKey, CompanionCrypto::counterNonce(m_inCounter), header);
            ++m_inCounter;
        }
        co_return Received { quint8(header[0]), body };
    };
    QCoro::Task<Received> timed = withTimeout(m_timeout, waitingText, std::move(closeTransport), std::move(read));
    co_return co_await std::move(timed);
}

// Requests and events draw from the same sequence, so no two messages of a connection share an id.
qint64 CompanionConnection::takeId() { return m_xid++; }

QCoro::Task<OPACK> CompanionConnection::request(QString name, OPACK::Dict content)
{
    const qint64 id = takeId();
    QCoro::Task<void> sending = send(Frame::eOPACK, message(name, requestKind, std::move(content), id).encoded());
    co_await std::move(sending);
    for (;;) {
        // Each frame read has its own time-out, so the limit applies to the gap between frames,
        // not to the whole wait.
        QCoro::Task<Received> reading = readFrame();
        const Received frame = co_await std::move(reading);
        if (!carriesOPACK(frame.type))
            continue;
        const OPACK answer = OPACK::decode(frame.payload);
        const auto entries = answer.dictValue();
        // Skips events and answers to other requests: while 42 is awaited, a late answer to 41 is
        // dropped. A missing _t or _x counts as a mismatch.
        if (!entries || entries->empty() || answer["_t"] != OPACK(answerKind) || answer["_x"] != OPACK(id))
            continue;
        // Looked at before the content, because an answer with _em is a refusal. A reason that is
        // not text is shown by its description.
        if (const auto reason = answer["_em"]) {
            const QString text = reason->stringValue().value_or(reason->description());
            throw CompanionError::refused(QStringLiteral("The Apple TV refused “%1”: %2").arg(name, text));
        }
        co_return answer["_c"].value_or(OPACK(OPACK::Dict {}));
    }
}

QCoro::Task<void> CompanionConnection::event(QString name, OPACK::Dict content)
{
    // Takes an id although no answer is awaited; the call ends once the frame is sent.
    const qint64 id = takeId();
    QCoro::Task<void> sending = send(Frame::eOPACK, message(name, eventKind, std::move(content), id).encoded());
    co_await std::move(sending);
}

QCoro::Task<OPACK::Dict> CompanionConnection::exchangeAuth(Frame frame, OPACK::Dict message)
{
    QCoro::Task<void> sending = send(frame, OPACK(std::move(message)).encoded());
    co_await std::move(sending);
    for (;;) {
        QCoro::Task<Received> reading = readFrame();
        const Received answer = co_await std::move(reading);
        if (!isPairingAnswer(answer.type))
            continue;
        const auto entries = OPACK::decode(answer.payload).dictValue();
        // Pairing frames have no id to match, so a malformed one ends the exchange, whereas
        // request() skips what it cannot match.
        if (!entries)
            throw CompanionError::protocolError(QStringLiteral("pairing answer is not a dictionary"));
        co_return *entries;
    }
}

void CompanionConnection::close() { m_transport->close(); }

} // namespace tandrel
