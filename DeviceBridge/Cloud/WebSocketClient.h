#pragma once

#include "DeviceBridge/Cloud/WebSocketFrameReader.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <optional>

class QSslSocket;

namespace tandrel {

// The client end of one WebSocket (RFC 6455) over the link's TLS configuration, or plain TCP for a
// "ws" address. A message is handed over as the bytes of its payload, once, without a copy in another
// encoding: a text message is checked to be UTF-8 and stays UTF-8. A message over the size cap is
// refused from its frame headers, before its payload is read. Lives on the thread that made it; it
// ends once (`ended`), whether it was opened or not, and hands nothing over after a close.
class WebSocketClient : public QObject {
    Q_OBJECT

public:
    using CloseCode = WebSocketFrameReader::CloseCode;
    static constexpr CloseCode goingAway = WebSocketFrameReader::goingAway;
    static constexpr CloseCode tooMuchData = WebSocketFrameReader::tooMuchData;

    explicit WebSocketClient(qint64 maxMessageBytes, QObject* parent = nullptr);
    ~WebSocketClient() override;

    // Opens a "ws" or "wss" address with the request's headers; a transfer timeout bounds the upgrade.
    void open(const QNetworkRequest& request);
    bool isOpen() const { return m_state == State::open; }
    bool hasEnded() const { return m_state == State::ended; }
    // The status the service answered the upgrade with when it was not 101, else 0.
    int refusedStatus() const { return m_refusedStatus; }
    QString errorString() const { return m_error; }

    // False once the socket is not open (closing included).
    bool sendText(QByteArrayView utf8);
    bool ping(QByteArrayView payload);
    // Says goodbye with the code and closes; an unopened socket is dropped.
    void close(CloseCode code);
    void abort();

signals:
    void opened();
    void textReceived(const QByteArray& utf8);
    void binaryReceived(const QByteArray& bytes);
    void pong(const QByteArray& payload);
    void ended();

private:
    enum class State { idle, connecting, open, closing, ended };
    enum Opcode : quint8 { continuation = 0x0, text = 0x1, binary = 0x2, closeFrame = 0x8, pingFrame = 0x9, pongFrame = 0xA };

    void sendUpgrade();
    bool takeAnswerLines();
    int answerStatus() const;
    bool readUpgradeAnswer();
    void readAvailable();
    void take(const WebSocketFrameReader::Received& received);
    void startClosing();
    bool sendFrame(Opcode opcode, QByteArrayView payload);
    void fail(CloseCode code, const QString& reason);
    void giveUp(const QString& reason);
    void onUnconnected();

    QSslSocket* m_socket;
    WebSocketFrameReader m_reader;
    QTimer m_deadline; // of the upgrade, then of the close
    State m_state = State::idle;
    QNetworkRequest m_request;
    QByteArray m_key;
    QByteArray m_answer; // the upgrade answer's status line and headers so far
    int m_refusedStatus = 0;
    QString m_error;
    bool m_closeSent = false;
};

} // namespace tandrel
