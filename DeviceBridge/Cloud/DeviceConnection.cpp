#include "DeviceBridge/Cloud/DeviceConnection.h"

#include "DeviceBridge/Cloud/TLSConfiguration.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSONRecord.h"

#include <QWebSocket>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

qint64 sizeOf(const std::variant<QString, QByteArray>& frame)
{
    return std::visit([](const auto& data) { return qint64(data.size() * sizeof(data[0])); }, frame);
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
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] { onConnected(socket); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError error) {
                         if (error == QAbstractSocket::SslHandshakeFailedError)
                             TLSConfiguration::logRefusal(socket->requestUrl().host(), socket->errorString());
                         if (socket == m_socket)
                             m_socketError = socket->errorString();
                     });
    QObject::connect(socket, &QWebSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            onEnded(socket);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString& text) { arrived(socket, text); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, socket](const QByteArray& bytes) { arrived(socket, bytes); });
    QObject::connect(socket, &QWebSocket::pong, this, [this, socket](quint64, const QByteArray& payload) {
        if (socket != m_socket)
            return;
        if (const auto check = m_pongs.find(payload); check != m_pongs.end())
            check->second = true;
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
    [[maybe_unused]] QCoro::Task<> offers = fetchOffersThenReceive(socket);
}

// The offers are replaced before any frame is handled, so an "approval" or "decision" that arrives
// right after connecting is never overwritten by the older list.
QCoro::Task<> DeviceConnection::fetchOffersThenReceive(QWebSocket* socket)
{
    const QPointer<DeviceConnection> self(this);
    const QPointer<QWebSocket> current(socket);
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
void DeviceConnection::onEnded(QWebSocket* socket)
{
    if (socket != m_socket)
        return;
    m_keepAliveTimer.stop();
    // What came before the end is still handled: a job among it cannot be acknowledged any more.
    receive();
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

void DeviceConnection::arrived(QWebSocket* socket, Frame frame)
{
    if (socket != m_socket)
        return;
    m_inboxBytes += sizeOf(frame);
    m_inbox.push_back(std::move(frame));
    // Frames held back during the approvals fetch are bounded like one message.
    if (!m_receiving && m_inboxBytes > maxMessageBytes) {
        m_socket->close(QWebSocketProtocol::CloseCodeTooMuchData);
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
        Frame frame = std::move(m_inbox.front());
        m_inbox.pop_front();
        m_inboxBytes -= sizeOf(frame);
        handle(std::move(frame));
    }
}

void DeviceConnection::handle(Frame frame)
{
    // A text message is held here once only: its UTF-16 copy goes before the UTF-8 bytes are read.
    QByteArray bytes;
    if (auto* text = std::get_if<QString>(&frame))
        bytes = std::exchange(*text, QString()).toUtf8();
    else
        bytes = std::get<QByteArray>(std::move(frame));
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
    const QPointer<QWebSocket> socket(m_socket);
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
            m_socket->close(QWebSocketProtocol::CloseCodeGoingAway);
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
