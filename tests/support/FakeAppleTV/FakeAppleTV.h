#pragma once

#include "FakeAppleTV/FakeOPACK.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>

namespace tandrel::fake {

// The Apple TV's side of the Companion wire, on 127.0.0.1: it cuts what the device sends into
// frames, opens sealed ones with the keys the test gives it, records each frame and answers
// requests from the test's script. Its frames, coder and sealing are its own.
class FakeAppleTV {
public:
    struct Frame {
        quint8 type;
        QByteArray payload; // in plain
        bool sealed;
        quint64 counter; // the nonce counter it was opened with, when sealed
    };
    // A frame to send: sealed when keys are set and the payload is not empty.
    struct Out {
        quint8 type;
        QByteArray payload;
    };
    // The frames that answer one request, in order; none is silence.
    using Script = std::function<QList<Out>(const Value& request)>;

    static constexpr quint8 eOPACK = 0x08;

    FakeAppleTV();
    ~FakeAppleTV();

    quint16 port() const { return m_server.serverPort(); }

    // deviceKey opens what the device seals; ownKey seals what this side sends. Counters restart.
    void setKeys(QByteArray deviceKey, QByteArray ownKey);

    void onRequest(const QString& name, Script script);
    // Answers every pair-setup and pair-verify message with the same frames.
    void onPairing(QList<Out> frames);
    // Or hands each pairing frame to a handler that answers it through send().
    void onPairing(std::function<void(const Frame&)> handler) { m_pairing = std::move(handler); }

    // Frames of an answer built from the request: content under "_c" (none leaves it out), or a refusal.
    static Out answer(const Value& request, std::optional<Value> content, Style style = {});
    static Out refusal(const Value& request, const QString& reason);
    static Out message(const Value& dictionary, Style style = {}) { return { eOPACK, encode(dictionary, style) }; }

    void send(const Out& frame);
    void sendRaw(const QByteArray& bytes);
    // Closes the device's connection, after what has been written so far.
    void closeConnection();

    const QList<Frame>& frames() const { return m_frames; }
    // Runs the event loop until that many frames have come, or the time has passed.
    bool waitForFrames(int count, int milliseconds = 5000);
    bool waitForConnection(int milliseconds = 5000);
    // The newest device connection is the one served, and starts plain; earlier ones stay open,
    // unread, until the device closes them.
    int connections() const { return m_connections; }
    int closedConnections() const { return m_closed; }
    bool waitForClosedConnections(int count, int milliseconds = 5000);
    // Every byte the device sent, as it came.
    const QByteArray& received() const { return m_received; }

    // The fake's own sealing: ChaCha20-Poly1305; frames use the counter nonce.
    static QByteArray counterNonce(quint64 counter);
    static QByteArray seal(const QByteArray& plaintext, const QByteArray& key, const QByteArray& nonce, const QByteArray& aad);
    static std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& key, const QByteArray& nonce, const QByteArray& aad);

private:
    void readFrames();
    void respond(const Frame& frame);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    QByteArray m_received;
    QList<Frame> m_frames;
    QMap<QString, Script> m_scripts;
    std::function<void(const Frame&)> m_pairing;
    int m_connections = 0;
    int m_closed = 0;
    std::optional<QByteArray> m_deviceKey;
    std::optional<QByteArray> m_ownKey;
    quint64 m_inCounter = 0;
    quint64 m_outCounter = 0;
};

} // namespace tandrel::fake
