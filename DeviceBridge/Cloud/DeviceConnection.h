#pragma once

#include "DeviceBridge/Cloud/Backoff.h"
#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/LinkHandler.h"
#include "DeviceBridge/Model/OutboundMessage.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace tandrel {

class WebSocketClient;

// The periods of the live link; tests shorten them.
struct LinkTiming {
    std::chrono::milliseconds pingEvery { 25000 };
    std::chrono::milliseconds pongWithin { 10000 };
    std::chrono::milliseconds claimWait { 5000 };
    std::chrono::milliseconds backoffSecond { 1000 }; // what one second of back-off lasts
};

// The live link to the service: one WebSocket at a time, announced with "hello", watched by a
// keep-alive, reopened after a randomised back-off. A pushed job is acknowledged with "got" and handed
// on once the service confirms the claim, or once the claim wait passes without an answer.
// Lives on the main thread; every socket of an old connect loop (an old generation) is ignored.
class DeviceConnection : public QObject {
public:
    enum class State { offline, connecting, online, unpaired };

    using Timing = LinkTiming;

    static constexpr auto runsUnasked = "runs-unasked";
    // The largest message (and frame) the service may send; a larger one closes the link with 1009.
    static constexpr qint64 maxMessageBytes = 32 * 1024 * 1024;

    // "hello" carries the app version the client was built with.
    DeviceConnection(DeviceAPI api, std::shared_ptr<LinkHandler> runner, QStringList capabilities, QStringList needs,
                     Timing timing = {}, std::function<double()> jitter = &Backoff::systemJitter);
    ~DeviceConnection() override;

    void observe(std::function<void(State)> onState);
    void start();
    void stop();
    void nudge();

    State state() const { return m_state; }
    bool hasSocket() const { return m_socket != nullptr; }
    const QStringList& capabilities() const { return m_capabilities; }
    const Backoff& backoff() const { return m_backoff; }

    // A "result" frame while online with a socket, else (or when that send fails) a post over HTTP.
    QCoro::Task<> sendResult(JobResult result);
    QCoro::Task<> sendState(bool active);
    // The catch-up over HTTP: missed jobs, run one after another, then the pending approvals.
    QCoro::Task<> pollOnce();

private:
    struct Claim {
        Job job;
        std::unique_ptr<QTimer> timer;
    };
    void setState(State state);
    void connectNow();
    void onConnected(WebSocketClient* socket);
    QCoro::Task<> fetchOffersThenReceive(WebSocketClient* socket);
    void onEnded(WebSocketClient* socket);
    void arrived(WebSocketClient* socket, const QByteArray& message);
    void receive();
    void handle(QByteArray message);
    bool send(const OutboundMessage& message);
    void dispatch(InboundMessage message);
    void settleClaim(const QString& jobId, bool claimed);
    void failPendingClaims();
    void keepAlive(bool periodic);
    void releaseSocket(bool close);

    DeviceAPI m_api;
    std::shared_ptr<LinkHandler> m_runner;
    QStringList m_capabilities;
    QStringList m_needs;
    Timing m_timing;
    std::function<double()> m_jitter;

    WebSocketClient* m_socket = nullptr; // the current cycle's, owned by this object
    bool m_loop = false;
    int m_generation = 0;
    Backoff m_backoff;
    std::function<void(State)> m_onState;
    State m_state = State::offline;
    std::map<QString, Claim> m_claims;

    // Messages of the current socket not handled yet, as their UTF-8 bytes: they wait for the approvals
    // fetch after "hello", and each is handled from the event loop, after the socket's read.
    std::deque<QByteArray> m_inbox;
    qint64 m_inboxBytes = 0;
    bool m_receiving = false;
    bool m_receiveQueued = false;

    QTimer m_backoffTimer;
    QTimer m_keepAliveTimer;
    // Each keep-alive check's ping carries its own number; its pong marks that check answered.
    std::map<QByteArray, bool> m_pongs;
    quint64 m_checks = 0;
};

} // namespace tandrel
