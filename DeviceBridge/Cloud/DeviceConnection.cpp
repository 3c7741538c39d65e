#include "DeviceBridge/Cloud/DeviceConnection.h"

#include "DeviceBridge/Cloud/WebSocketClient.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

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
    // A coarse timer may fire up to 5 % early; the link's periods are lower bounds.
    for (QTimer* timer : { &m_backoffTimer, &m_keepAliveTimer }) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    QObject::connect(&m_backoffTimer, &QTimer::timeout, this, [this] { connectNow(); });
    QObject::connect(&m_keepAliveTimer, &QTimer::timeout, this, [this] { keepAlive(true); });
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
        keepAlive(false);
        return;
    }
    stop();
    m_backoff.reset();
    start();
}

void DeviceConnection::releaseSocket(bool close)
{
    m_inbox.clear();
    m_inboxBytes = 0;
    m_receiving = false;
    WebSocketClient* socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    // Signals of a released socket belong to an ended cycle.
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (close && !socket->hasEnded()) {
        QObject::connect(socket, &WebSocketClient::ended, socket, &QObject::deleteLater);
        socket->close(WebSocketClient::goingAway);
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

    auto* socket = new WebSocketClient(maxMessageBytes, this);
    m_socket = socket;
    QObject::connect(socket, &WebSocketClient::opened, this, [this, socket] { onConnected(socket); });
    QObject::connect(socket, &WebSocketClient::ended, this, [this, socket] { onEnded(socket); });
    const auto arrive = [this, socket](const QByteArray& message) { arrived(socket, message); };
    QObject::connect(socket, &WebSocketClient::textReceived, this, arrive);
    QObject::connect(socket, &WebSocketClient::binaryReceived, this, arrive);
    QObject::connect(socket, &WebSocketClient::pong, this, [this, socket](const QByteArray& payload) {
        if (socket != m_socket)
            return;
        if (const auto check = m_pongs.find(payload); check != m_pongs.end())
            check->second = true;
    });
    socket->open(request);
}

void DeviceConnection::onConnected(WebSocketClient* socket)
{
    if (socket != m_socket)
        return;
    if (!send(OutboundMessage::hello(m_capabilities, m_needs, true, m_api.appVersion()))) {
        socket->abort();
        return;
    }
    setState(State::online);
    m_backoff.reset();
    [[maybe_unused]] QCoro::Task<> offers = fetchOffersThenReceive(socket);
}

// The offers are replaced before any frame is handled, so an "approval" or "decision" that arrives
// right after connecting is never overwritten by the older list.
QCoro::Task<> DeviceConnection::fetchOffersThenReceive(WebSocketClient* socket)
{
    const QPointer<DeviceConnection> self(this);
    const QPointer<WebSocketClient> current(socket);
    const DeviceAPI api = m_api;
    const std::shared_ptr<LinkHandler> runner = m_runner;
    std::vector<PendingApproval> offers;
    try {
        offers = co_await api.approvals();
    } catch (...) {
        // A failed fetch empties the offers.
    }
    co_await runner->replaceOffers(std::move(offers));
    if (!self || !current || current != m_socket)
        co_return;
    m_keepAliveTimer.start(m_timing.pingEvery);
    m_receiving = true;
    receive();
}

// The end of one connection cycle, or a cycle that could not begin (no socket).
void DeviceConnection::onEnded(WebSocketClient* socket)
{
    if (socket != m_socket)
        return;
    m_keepAliveTimer.stop();
    // What came before the end is still handled: a job among it cannot be acknowledged any more.
    receive();
    failPendingClaims();
    const bool refused401 = socket && socket->refusedStatus() == 401;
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
    return m_socket && m_socket->sendText(message.encoded());
}

void DeviceConnection::arrived(WebSocketClient* socket, const QByteArray& message)
{
    if (socket != m_socket)
        return;
    m_inboxBytes += message.size();
    m_inbox.push_back(message);
    // Messages held back during the approvals fetch are bounded like one message.
    if (!m_receiving && m_inboxBytes > maxMessageBytes) {
        m_socket->close(WebSocketClient::tooMuchData);
        return;
    }
    if (m_receiving && !m_receiveQueued) {
        m_receiveQueued = true;
        QMetaObject::invokeMethod(this, &DeviceConnection::receive, Qt::QueuedConnection);
    }
}

void DeviceConnection::receive()
{
    m_receiveQueued = false;
    while (m_receiving && !m_inbox.empty()) {
        QByteArray message = std::move(m_inbox.front());
        m_inbox.pop_front();
        m_inboxBytes -= message.size();
        handle(std::move(message));
    }
}

void DeviceConnection::handle(QByteArray message)
{
    std::optional<InboundMessage> decoded;
    try {
        // Given up to the reader, which hands back what it has read while it reads a long text.
        decoded = InboundMessage::decode(std::move(message));
    } catch (...) {
        return; // dropped without a trace; the link stays up
    }
    dispatch(std::move(*decoded));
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
        timer->setTimerType(Qt::PreciseTimer);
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

// One liveness check with a deadline of its own: a nudge that starts another check while this one
// waits never postpones this one's close. Only the periodic check schedules the next one.
void DeviceConnection::keepAlive(bool periodic)
{
    if (!m_socket || m_state != State::online)
        return;
    const QPointer<WebSocketClient> socket(m_socket);
    const int generation = m_generation;
    const QByteArray payload = QByteArray::number(++m_checks);
    m_pongs.emplace(payload, false);
    send(OutboundMessage::alive());
    m_socket->ping(payload);
    QTimer::singleShot(m_timing.pongWithin, Qt::PreciseTimer, this, [this, socket, generation, payload, periodic] {
        const auto check = m_pongs.extract(payload);
        const bool answered = check && check.mapped();
        // Only the socket that was pinged is closed; a replaced one is left to its own cycle.
        if (generation != m_generation || !socket || socket != m_socket)
            return;
        if (!answered)
            m_socket->close(WebSocketClient::goingAway);
        else if (periodic && m_state == State::online)
            m_keepAliveTimer.start(m_timing.pingEvery);
    });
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
