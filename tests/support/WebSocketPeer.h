#pragma once

#include "TestService.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSslSocket;

namespace tandrel::test {

// The service's end of the live link, served by a TestService on its own port: a small RFC 6455 peer
// over the raw socket, so that a test can refuse the upgrade with any status, send any frame (broken
// or huge), withhold pongs and see every close code.
class WebSocketPeer : public QObject {
public:
    // One accepted link, newest last.
    struct Link {
        QPointer<QSslSocket> socket;
        QByteArray buffer;
        QByteArray fragments; // a message arriving in several frames
        int fragmentOpcode = 0;
        std::vector<QByteArray> texts;   // text messages from the device, in order
        std::vector<QByteArray> binaries;
        int pings = 0;
        int pongs = 0;                   // answers to the peer's own pings
        int unmaskedFrames = 0;          // frames from the device without a mask, which a client never sends
        std::vector<int> closeCodes;     // close frames from the device (1005 for one without a code)
        bool closed = false;             // the connection has ended, either way
        std::chrono::steady_clock::time_point openedAt;   // the upgrade was accepted
        std::optional<std::chrono::steady_clock::time_point> closeFrameAt; // the device's first close frame came
    };

    explicit WebSocketPeer(TestService& service, const QByteArray& path = "/device/ws");
    ~WebSocketPeer() override;

    // Answers later upgrades with this status instead of 101 (0 accepts again).
    void refuseUpgrades(int status) { m_refusal = status; }
    void withholdPongs(bool withhold) { m_withholdPongs = withhold; }
    // Answers a close and keeps the connection, so the device has to end it after its own wait.
    void lingerAfterClose(bool linger) { m_lingerAfterClose = linger; }
    // Answers later upgrades with this status line and headers (their blank line included), made from
    // the Sec-WebSocket-Accept value the request asks for; none answers as a WebSocket server does.
    void answerUpgrades(std::function<QByteArray(const QByteArray& accept)> answer) { m_answer = std::move(answer); }
    // Called with each text message from the device, after it is recorded.
    void onText(std::function<void(Link&, const QByteArray&)> handler) { m_onText = std::move(handler); }

    int upgradesRefused() const { return m_refused; }
    const std::vector<std::unique_ptr<Link>>& links() const { return m_links; }
    Link& last() { return *m_links.back(); }

    // One frame as a server sends it (unmasked).
    static QByteArray frame(int opcode, const QByteArray& payload, bool fin = true);

    // Frames to the device on the newest link.
    void sendText(const QByteArray& text) { sendFrame(0x1, text); }
    void sendBinary(const QByteArray& bytes) { sendFrame(0x2, bytes); }
    void sendFrame(int opcode, const QByteArray& payload, bool fin = true);
    void sendRaw(const QByteArray& bytes);
    void close(quint16 code);
    void drop(); // ends the TCP connection without a close frame

    // Runs the event loop until the condition holds; false if it did not within the safety limit.
    static bool waitUntil(const std::function<bool()>& condition, int safetyMs = 10000);

private:
    void accept(QSslSocket* socket, const RecordedRequest& request, QByteArray rest);
    void read(Link& link);
    void message(Link& link, int opcode, const QByteArray& payload);

    int m_refusal = 0;
    int m_refused = 0;
    bool m_withholdPongs = false;
    bool m_lingerAfterClose = false;
    std::function<QByteArray(const QByteArray&)> m_answer;
    std::function<void(Link&, const QByteArray&)> m_onText;
    std::vector<std::unique_ptr<Link>> m_links;
};

} // namespace tandrel::test
