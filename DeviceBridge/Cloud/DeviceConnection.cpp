#include "DeviceBridge/Cloud/DeviceConnection.h"

#include "DeviceBridge/Cloud/TLSConfiguration.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSONRecord.h"

#include <QWebSocket>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Runs apart from the connection, on copies, so it may outlive the connection's current cycle.
QCoro::Task<> refreshOffers(DeviceAPI api, std::shared_ptr<LinkHandler> runner)
{
    std::vector<PendingApproval> offers;
    try {
        offers = co_await api.approvals();
    } catch (...) {
        // A failed fetch empties the offers.
    }
    co_await runner->replaceOffers(std::move(offers));
}

void handOn(const std::shared_ptr<LinkHandler>& runner, InboundMessage message)
{
    // The receive path never waits for the runner: the task finishes on its own.
    [[maybe_unused]] QCoro::Task<> task = runner->handle(std::move(message));
}

} // namespace

DeviceConnection::DeviceConnection(DeviceAPI api, std::shared_ptr<LinkHandler> runner, QStringList capabilities,
                                   QStringList needs, Timing timing, std::function<double()> jitter)
    : m_api(std::move(api))
    , m_runner(std::move(runner))
    , m_capabilities(std::move(capabilities))
    , m_needs(std::move(needs))
    , m_timing(timing)
    , m_jitter(std::move(jitter))
{
    if (!m_capabilities.contains(QLatin1String(runsUnasked)))
        m_capabilities << QLatin1String(runsUnasked);
    for (QTimer* timer : { &m_backoffTimer, &m_keepAliveTimer, &m_pongTimer })
        timer->setSingleShot(true);
    QObject::connect(&m_backoffTimer, &QTimer::timeout, this, [this] { connectNow(); });
    QObject::connect(&m_keepAliveTimer, &QTimer::timeout, this, [this] { keepAlive(); });
    QObject::connect(&m_pongTimer, &QTimer::timeout, this, [this] {
        // Only the socket that was pinged is closed; a replaced one is left to its own cycle.
        if (!m_ponged && m_pingedSocket && m_pingedSocket == m_socket) {
            m_socket->close(QWebSocketProtocol::CloseCodeGoingAway);
            return;
        }
        if (m_state == State::online && m_socket)
            m_keepAliveTimer.start(m_timing.pingEvery);
    });
}

DeviceConnection::~DeviceConnection()
{
    m_generation++;
    failPendingClaims();
    // The socket is a child and dies after this object's members: it must not call back into them.
    releaseSocket(false);
}

void DeviceConnection::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (m_onState)
        m_onState(state);
}

void DeviceConnection::observe(std::function<void(State)> onState)
{
    m_onState = std::move(onState);
    if (m_onState)
        m_onState(m_state);
}

void DeviceConnection::start()
{
    if (m_loop)
        return;
    m_loop = true;
    ++m_generation;
    connectNow();
}

void DeviceConnection::stop()
{
    ++m_generation;
    m_loop = false;
    m_backoffTimer.stop();
    m_keepAliveTimer.stop();
    m_pongTimer.stop();
    failPendingClaims();
    releaseSocket(true);
    if (m_state != State::unpaired)
        setState(State::offline);
}

void DeviceConnection::nudge()
{
    if (m_state == State::unpaired)
        return;
    if (m_state == State::online && m_socket) {
        m_keepAliveTimer.stop();
        keepAlive();
        return;
    }
    stop();
    m_backoff.reset();
    start();
}

void DeviceConnection::releaseSocket(bool close)
{
    QWebSocket* socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    // Signals of a released socket belong to an ended cycle.
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (close && socket->state() != QAbstractSocket::UnconnectedState) {
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    } else {
        socket->deleteLater();
    }
}

void DeviceConnection::connectNow()
{
    if (!m_loop)
        return;
    setState(State::connecting);
    QNetworkRequest request;
    try {
        request = m_api.socketRequest();
    } catch (const BridgeError& error) {
        if (error.kind() == BridgeError::Kind::notPaired) {
            setState(State::unpaired);
            return;
        }
        onEnded(nullptr);
        return;
    } catch (...) {
        onEnded(nullptr); // a keychain that cannot be read is retried like any other failure
        return;
    }

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    m_socketError.clear();
    socket->setSslConfiguration(TLSConfiguration::standard());
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] { onConnected(socket); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket] {
                         if (socket == m_socket)
                             m_socketError = socket->errorString();
                     });
    QObject::connect(socket, &QWebSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            onEnded(socket);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString& text) { frame(socket, text.toUtf8()); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, socket](const QByteArray& bytes) { frame(socket, bytes); });
    QObject::connect(socket, &QWebSocket::pong, this, [this, socket] {
        if (socket == m_pingedSocket)
            m_ponged = true;
    });
    socket->open(request);
}

void DeviceConnection::onConnected(QWebSocket* socket)
{
    if (socket != m_socket)
        return;
    if (!send(OutboundMessage::hello(m_capabilities, m_needs, true, m_api.appVersion()))) {
        socket->abort();
        return;
    }
    setState(State::online);
    m_backoff.reset();
    [[maybe_unused]] QCoro::Task<> offers = refreshOffers(m_api, m_runner);
    m_keepAliveTimer.start(m_timing.pingEvery);
}

// The end of one connection cycle, or a cycle that could not begin (no socket).
void DeviceConnection::onEnded(QWebSocket* socket)
{
    if (socket != m_socket)
        return;
    m_keepAliveTimer.stop();
    m_pongTimer.stop();
    failPendingClaims();
    // QtWebSockets tells the status of a refused upgrade only in its error text.
    const bool refused401 = m_socketError.contains(u"status code: 401"_s);
    releaseSocket(false);
    if (!m_loop)
        return;
    if (refused401) {
        try {
            m_api.tokens()->remove();
        } catch (...) {
            // Unpaired all the same.
        }
        setState(State::unpaired);
        return;
    }
    setState(State::offline);
    const double seconds = m_backoff.next(m_jitter());
    m_backoffTimer.start(std::chrono::milliseconds(qint64(seconds * double(m_timing.backoffSecond.count()))));
}

bool DeviceConnection::send(const OutboundMessage& message)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const QByteArray bytes = message.encoded();
    return m_socket->sendTextMessage(QString::fromUtf8(bytes)) == bytes.size();
}

void DeviceConnection::frame(QWebSocket* socket, const QByteArray& bytes)
{
    if (socket != m_socket)
        return;
    std::optional<InboundMessage> message;
    try {
        message = InboundMessage::decode(bytes);
    } catch (...) {
        return; // dropped without a trace; the link stays up
    }
    dispatch(std::move(*message));
}

void DeviceConnection::dispatch(InboundMessage message)
{
    if (const Job* job = message.as<Job>()) {
        const QString id = job->id;
        if (!send(OutboundMessage::got(id))) {
            settleClaim(id, false);
            return;
        }
        // A second delivery while the claim is open releases the first without running it.
        m_claims.erase(id);
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] { settleClaim(id, true); });
        timer->start(m_timing.claimWait);
        m_claims.insert_or_assign(id, Claim { *job, std::move(timer) });
        return;
    }
    if (const auto* claimed = message.as<InboundMessage::Claimed>())
        settleClaim(claimed->jobId, true);
    else if (const auto* lost = message.as<InboundMessage::Lost>())
        settleClaim(lost->jobId, false);
    handOn(m_runner, std::move(message));
}

// A claim is settled once: by the service's answer, the claim wait, or the end of the cycle.
void DeviceConnection::settleClaim(const QString& jobId, bool claimed)
{
    const auto found = m_claims.find(jobId);
    if (found == m_claims.end())
        return;
    Job job = std::move(found->second.job);
    QTimer* timer = found->second.timer.release();
    m_claims.erase(found);
    timer->deleteLater(); // this may run inside the timer's own signal
    if (claimed)
        handOn(m_runner, InboundMessage { std::move(job) });
}

void DeviceConnection::failPendingClaims()
{
    while (!m_claims.empty())
        settleClaim(m_claims.begin()->first, false);
}

void DeviceConnection::keepAlive()
{
    if (!m_socket || m_state != State::online)
        return;
    m_pingedSocket = m_socket;
    m_ponged = false;
    send(OutboundMessage::alive());
    m_socket->ping();
    m_pongTimer.start(m_timing.pongWithin);
}

QCoro::Task<> DeviceConnection::sendResult(JobResult result)
{
    const DeviceAPI api = m_api;
    if (m_state == State::online && m_socket && send(OutboundMessage::result(result)))
        co_return;
    co_await api.postResult(std::move(result));
}

QCoro::Task<> DeviceConnection::sendState(bool active)
{
    if (m_state == State::online && m_socket)
        send(OutboundMessage::state(active));
    co_return;
}

QCoro::Task<> DeviceConnection::pollOnce()
{
    const DeviceAPI api = m_api;
    const std::shared_ptr<LinkHandler> runner = m_runner;
    const QByteArray get = "GET";
    const QByteArray body = co_await api.send(get, u"/device/jobs"_s, std::nullopt, true);
    const JSONValue answer = JSONValue::parse(QByteArrayView(body));
    const std::vector<Job> jobs = JSONRecord(answer).required<std::vector<Job>>(u"jobs"_s);
    for (const Job& job : jobs)
        co_await runner->run(job);
    std::vector<PendingApproval> offers = co_await api.approvals();
    co_await runner->replaceOffers(std::move(offers));
}

} // namespace tandrel
