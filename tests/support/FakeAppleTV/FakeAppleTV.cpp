/*
 * Plays the Apple TV's end of the connection on a free loopback port. Bytes from the device go
 * through readFrames(), which cuts and opens frames and records them, then respond(), which picks
 * the pairing handler or the request's script; answers leave through send() and sendRaw(). A new
 * connection drops the buffer and both keys, so setKeys() must be called again for each one, while
 * scripts, recorded frames and counts carry on. It all happens in the event loop of the test's
 * thread, which the waiting methods run.
 */
#include "FakeAppleTV/FakeAppleTV.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace tandrel::fake {

namespace {

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// data() gives the array its own copy of any shared bytes, so what OpenSSL writes through this
// pointer reaches no other QByteArray.
unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// A condition that already holds returns true without running any events. It is asked once more at
// the end, so what came in the last pass still counts.
bool runUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

// The counter in little-endian order, then four zero bytes: 258 (0x0102) gives 02 01 and ten
// zeros.
QByteArray FakeAppleTV::counterNonce(quint64 counter)
{
    QByteArray n(12, '\0');
    for (int i = 0; i < 8; ++i)
        n[i] = char(counter >> (8 * i));
    return n;
}

// Returns the ciphertext with its 16-byte tag behind it: 5 bytes of plaintext become 21.
QByteArray FakeAppleTV::seal(const QByteArray& plaintext, const QByteArray& key, const QByteArray& iv, const QByteArray& aad)
{
    Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(plaintext.size() + 16, '\0');
    int n = 0;
    // The sizes are checked first because OpenSSL reads 32 and 12 bytes from the bare pointers.
    // The update without an output buffer takes in the additional data and must precede the
    // plaintext; the tag exists only after the final step.
    if (key.size() != 32 || iv.size() != 12 || EVP_EncryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, u(key), u(iv)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &n, u(aad), int(aad.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), u(out), &n, u(plaintext), int(plaintext.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), u(out) + n, &n) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, 16, u(out) + plaintext.size()) != 1)
        throw std::runtime_error("fake Apple TV: sealing failed");
    return out;
}

// Gives nothing on a wrong size or a tag that does not match, and leaves it to the caller whether
// that is an error.
std::optional<QByteArray> FakeAppleTV::open(const QByteArray& sealed, const QByteArray& key, const QByteArray& iv, const QByteArray& aad)
{
    if (sealed.size() < 16 || key.size() != 32 || iv.size() != 12)
        return std::nullopt;
    Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray tag = sealed.right(16);
    QByteArray out(sealed.size() - 16, '\0');
    int n = 0;
    // The tag has to be set before the final step, which compares it. Until that succeeds the
    // decrypted bytes are unproven, so they are returned only afterwards.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, u(key), u(iv)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &n, u(aad), int(aad.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), u(out), &n, u(sealed), int(out.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, 16, u(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), u(out) + n, &n) != 1)
        return std::nullopt;
    return out;
}

FakeAppleTV::FakeAppleTV()
{
    if (!m_server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("fake Apple TV: cannot listen on 127.0.0.1");
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        QTcpSocket* socket = m_server.nextPendingConnection();
        m_client = socket;
        // Half a frame left by the previous connection would otherwise be read as the start of
        // this one.
        m_buffer.clear();
        m_deviceKey.reset();
        m_ownKey.reset();
        ++m_connections;
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
            // readFrames() reads from m_client, so a signal from an earlier socket must not reach
            // it.
            if (socket == m_client)
                readFrames();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, [this] { ++m_closed; });
    });
}

FakeAppleTV::~FakeAppleTV()
{
    // Aborting here lets the disconnected handler run while the members it uses still exist.
    if (m_client)
        m_client->abort();
}

// Applies from the next frame on. A script's answers are sent after it returns, so keys set inside
// a script already seal them; a pairing handler can send() in plain first and set the keys
// afterwards.
void FakeAppleTV::setKeys(QByteArray deviceKey, QByteArray ownKey)
{
    m_deviceKey = std::move(deviceKey);
    m_ownKey = std::move(ownKey);
    m_inCounter = 0;
    m_outCounter = 0;
}

void FakeAppleTV::onPairing(QList<Out> frames)
{
    m_pairing = [this, frames](const Frame&) {
        for (const Out& out : frames)
            send(out);
    };
}

void FakeAppleTV::onRequest(const QString& name, Script script) { m_scripts.insert(name, std::move(script)); }

// Copies the request's "_x", which ties the answer to it. "_t" is 3 here, where respond() takes 2
// for a request.
FakeAppleTV::Out FakeAppleTV::answer(const Value& request, std::optional<Value> content, Style style)
{
    QList<std::pair<QString, Value>> entries = { { "_t", Value::of(3) }, { "_x", request["_x"] } };
    if (content)
        entries.append({ "_c", *content });
    return message(Value::dict(entries), style);
}

FakeAppleTV::Out FakeAppleTV::refusal(const Value& request, const QString& reason)
{
    return message(Value::dict({ { "_t", Value::of(3) }, { "_x", request["_x"] }, { "_em", Value::of(reason) } }));
}

// The header is the type and a 24-bit big-endian length that counts the tag: a sealed 300-byte
// payload of type 8 has length 316 and header 08 00 01 3C. The header is also the additional data,
// so it must be final before sealing. Only sealed frames use up a counter.
void FakeAppleTV::send(const Out& frame)
{
    QByteArray body = frame.payload;
    const bool seals = m_ownKey && !body.isEmpty();
    const int length = int(body.size()) + (seals ? 16 : 0);
    QByteArray header;
    header.append(char(frame.type));
    header.append(char(length >> 16));
    header.append(char(length >> 8));
    header.append(char(length));
    if (seals)
        body = seal(body, *m_ownKey, counterNonce(m_outCounter++), header);
    sendRaw(header + body);
}

// Neither frames nor seals, and leaves the counter alone, so a test can send broken or partial
// frames.
void FakeAppleTV::sendRaw(const QByteArray& bytes)
{
    if (!m_client)
        throw std::runtime_error("fake Apple TV: no device is connected");
    m_client->write(bytes);
    m_client->flush();
}

void FakeAppleTV::closeConnection()
{
    if (!m_client)
        return;
    m_client->flush();
    m_client->waitForBytesWritten(1000);
    m_client->close();
}

// The count is of all frames since construction, over every connection, not since this call.
bool FakeAppleTV::waitForFrames(int count, int milliseconds)
{
    return runUntil([&] { return m_frames.size() >= count; }, milliseconds);
}

bool FakeAppleTV::waitForClosedConnections(int count, int milliseconds)
{
    return runUntil([&] { return m_closed >= count; }, milliseconds);
}

bool FakeAppleTV::waitForConnection(int milliseconds)
{
    return runUntil([&] { return !m_client.isNull(); }, milliseconds);
}

void FakeAppleTV::readFrames()
{
    const QByteArray incoming = m_client->readAll();
    m_received += incoming;
    m_buffer += incoming;
    // One read may bring several frames or part of one; an incomplete frame stays in the buffer
    // until more bytes come.
    while (m_buffer.size() >= 4) {
        // Without the casts a byte of 0x80 or more could turn negative and spoil the length.
        const int length = (quint8(m_buffer[1]) << 16) | (quint8(m_buffer[2]) << 8) | quint8(m_buffer[3]);
        if (m_buffer.size() < 4 + length)
            return;
        const QByteArray header = m_buffer.left(4);
        QByteArray body = m_buffer.mid(4, length);
        // The frame leaves the buffer before respond() runs, so a handler that runs the event loop
        // finds it starting at the next frame.
        m_buffer.remove(0, 4 + length);
        Frame frame { quint8(header[0]), body, false, 0 };
        if (m_deviceKey && !body.isEmpty()) {
            frame.sealed = true;
            frame.counter = m_inCounter;
            const auto plain = open(body, *m_deviceKey, counterNonce(m_inCounter), header);
            if (!plain)
                throw std::runtime_error("fake Apple TV: a sealed frame from the device did not open");
            frame.payload = *plain;
            // Empty and plain frames skip this, in step with send() on the other side.
            ++m_inCounter;
        }
        // Recorded before it is answered, so a script finds its own request in frames().
        m_frames.append(frame);
        respond(frame);
    }
}

void FakeAppleTV::respond(const Frame& frame)
{
    // Pairing frames end here even without a handler; they never reach the scripts.
    if (frame.type >= 0x03 && frame.type <= 0x06) {
        if (m_pairing)
            m_pairing(frame);
        return;
    }
    QList<Out> outs;
    if (frame.type == eOPACK && !frame.payload.isEmpty()) {
        Value request;
        try {
            request = decode(frame.payload);
        } catch (const std::runtime_error&) {
            return; // a payload the test sent for its bytes, not as a message
        }
        if (request["_t"].kind == Value::Kind::Int && request["_t"].integer == 2) {
            // A request without a script gets no answer, which lets a test watch the device time
            // out.
            const auto script = m_scripts.find(request["_i"].text);
            if (script != m_scripts.end())
                outs = (*script)(request);
        }
    }
    for (const Out& out : outs)
        send(out);
}

} // namespace tandrel::fake
