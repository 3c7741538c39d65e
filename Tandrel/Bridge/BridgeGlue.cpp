/*
 * Puts one state, one paired flag and one error text in front of the pairing, account, pipeline
 * and link objects. The constructor builds the parts that need a service address and reads the
 * stored token, but the link cannot open until attach has supplied the pipeline. A pairing runs
 * from pair or signIn through adoptPairing to startLink, and the connection's later states come
 * back through linkState. Only a real change of state, flag or error text is signalled.
 */
#include "Tandrel/Bridge/BridgeGlue.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "HomeHelperKit/HelperHandoff.h"
#include "Platform/UnavailablePasskeyCeremony.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/LiveLink.h"
#include "Tandrel/Texts/UserMessage.h"

#include <QPointer>

namespace tandrel {

QString BridgeGlue::toWire(State state)
{
    switch (state) {
    case State::notConfigured:
        return QStringLiteral("notConfigured");
    case State::unpaired:
        return QStringLiteral("unpaired");
    case State::offline:
        return QStringLiteral("offline");
    case State::connecting:
        return QStringLiteral("connecting");
    case State::online:
        return QStringLiteral("online");
    }
    return {};
}

QString BridgeGlue::notConfiguredText(const QString& appName)
{
    return QStringLiteral("This version of ") + appName
        + QStringLiteral(" can't connect. Download the latest version from the website.");
}

BridgeGlue::BridgeGlue(Parts parts, std::shared_ptr<ActivityLog> log, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_log(std::move(log))
{
    // Without a config each optional part stays empty and m_state keeps notConfigured. The other
    // methods test those parts, not the config.
    if (!m_parts.config)
        return;
    m_api.emplace(m_parts.config->connectorURL, m_parts.transport, m_parts.deviceTokens, m_parts.appVersion);
    std::optional<AppConnectAPI> account;
    // Without session tokens the account stays empty, canSignIn is false and signIn answers with a
    // failure.
    if (m_parts.sessionTokens)
        account.emplace(m_parts.config->connectorURL, m_parts.transport, m_parts.sessionTokens, m_parts.deviceTokens);
    if (!m_parts.passkeys)
        m_parts.passkeys = std::make_shared<UnavailablePasskeyCeremony>();
    m_pairing.emplace(*m_api, std::move(account), m_parts.passkeys, m_log, m_parts.appName);
    m_account.emplace(*m_api, m_log);

    DeviceConnection::Timing timing;
    timing.pingEvery = m_parts.pingEvery;
    timing.pongWithin = m_parts.pongWithin;
    m_link = std::make_unique<LiveLink>(*m_api, timing);
    connect(m_link.get(), &LiveLink::stateChanged, this, &BridgeGlue::linkState);

    std::optional<QString> token;
    try {
        token = m_parts.deviceTokens->load();
    } catch (const std::exception&) {
        // An unreadable store holds no usable token: the Mac pairs again.
    }
    // A missing, empty or unreadable token leaves the Mac unpaired. The fields are set directly
    // because nobody can be listening to this object's signals yet.
    m_paired = token && !token->isEmpty();
    m_state = m_paired ? State::offline : State::unpaired;
}

// Defined here because the header only forward-declares LiveLink, and destroying the unique_ptr
// needs the complete type.
BridgeGlue::~BridgeGlue() = default;

std::optional<QStringList> BridgeGlue::announced() const
{
    return m_link ? m_link->announced() : std::nullopt;
}

std::optional<AppConnectAPI> BridgeGlue::account() const
{
    return m_pairing ? m_pairing->account() : std::nullopt;
}

std::shared_ptr<PasskeyCeremony> BridgeGlue::passkeys() const
{
    return m_pairing ? m_pairing->passkeys() : nullptr;
}

void BridgeGlue::attach(const Installer& install, std::shared_ptr<AlwaysAllowStore> alwaysAllowed)
{
    // A second call is ignored, installer included. Having m_api also means m_link exists, so its
    // box can be used below.
    if (!m_api || m_pipeline)
        return;
    m_pipeline
        = JobPipeline::make(*m_api, install, std::move(alwaysAllowed), m_link->box(), m_log, m_parts.supportFolder);
    // Covers a token found at construction and also a pairing that finished before the pipeline
    // existed, when startLink did nothing.
    if (m_paired)
        startLink();
}

void BridgeGlue::announce()
{
    if (m_pipeline)
        m_link->announce(m_pipeline->registry->capabilities());
}

const DevicePairing& BridgeGlue::requirePairing() const
{
    // The callers are coroutines, so this error reaches whoever awaits their task.
    if (!m_pairing)
        throw ExecutorError(notConfiguredText(m_parts.appName), ErrorCode::failed);
    return *m_pairing;
}

const AccountSettings& BridgeGlue::requireAccount() const
{
    if (!m_account)
        throw ExecutorError(notConfiguredText(m_parts.appName), ErrorCode::failed);
    return *m_account;
}

QCoro::Task<void> BridgeGlue::pair(QString code, QString name)
{
    // A copy in the coroutine frame: the request may outlast the bridge, and a reference would
    // then point into a deleted object.
    const DevicePairing pairing = requirePairing();
    setLastError(QString());
    const QPointer<BridgeGlue> self(this);
    // A refusal leaves the coroutine here, so the paired flag, the log and the link stay as they
    // were.
    co_await pairing.pair(code, name);
    if (self)
        co_await self->adoptPairing(name);
}

QCoro::Task<SignInOutcome> BridgeGlue::signIn(QString name)
{
    // canSignIn must hold before DevicePairing::signIn runs, because that dereferences the account
    // unchecked. The failure is an outcome here, not an exception as in pair.
    if (!m_pairing || !m_pairing->canSignIn())
        co_return SignInOutcome::failed(notConfiguredText(m_parts.appName));
    const DevicePairing pairing = *m_pairing;
    setLastError(QString());
    const QPointer<BridgeGlue> self(this);
    const SignInOutcome outcome = co_await pairing.signIn(name);
    // Other outcomes change neither the paired flag nor the link. The outcome is returned even
    // when the bridge is gone.
    if (self && outcome.outcome == SignInOutcome::Case::connected)
        co_await self->adoptPairing(name);
    co_return outcome;
}

QCoro::Task<void> BridgeGlue::adoptPairing(QString name)
{
    // Everything up to the first co_await runs without a guard, since the bridge cannot have been
    // deleted during a suspension yet. m_state is left alone: it moves when the link reports.
    setPaired(true);
    m_log->add(ActivityLog::Kind::pairing, QStringLiteral("Connected this Mac as “") + name + QStringLiteral("”"));
    for (const auto& step : m_parts.afterPairing)
        step();
    const QPointer<BridgeGlue> self(this);
    // Calling an empty std::function throws, so mayApprove is tested before it is called. An
    // answer of false sends nothing.
    if (m_api && m_parts.mayApprove && m_parts.mayApprove()) {
        const DeviceAPI api = *m_api;
        try {
            co_await api.setCanApprove(true);
        } catch (...) {
            // The role is sent again the next time the person changes it; pairing stands.
        }
    }
    // Reached whether or not the role was accepted, so a failed request does not keep the link
    // closed.
    if (self)
        self->startLink();
}

// Nothing is awaited inside and a QCoro task starts at once, so the work is finished when the call
// returns.
QCoro::Task<void> BridgeGlue::disconnect()
{
    if (m_pairing) {
        // Removing the token comes first because nothing else has changed yet if it throws.
        try {
            m_pairing->forget();
        } catch (...) {
            // The token is still stored, so the Mac stays paired and keeps its link: say so.
            const QString text = QStringLiteral("Couldn't disconnect this Mac: ")
                + userMessage(std::current_exception(), m_parts.appName);
            m_log->add(ActivityLog::Kind::pairing, text);
            setLastError(text);
            co_return;
        }
    }
    // drop silences the connection before stopping it, so no closing state arrives through
    // linkState. The state has to be set by hand below.
    if (m_link)
        m_link->drop();
    setPaired(false);
    setState(m_api ? State::unpaired : State::notConfigured);
    m_log->add(ActivityLog::Kind::pairing, QStringLiteral("Disconnected this Mac"));
}

QCoro::Task<QString> BridgeGlue::homeHelperPairCode(QString nonce)
{
    if (!m_api || !m_paired)
        throw ExecutorError(QStringLiteral("Connect this Mac first, then turn this on."), ErrorCode::failed);
    const DeviceAPI api = *m_api;
    QCoro::Task<QString> requesting = HelperHandoff::requestCode(api, nonce);
    co_return co_await std::move(requesting);
}

QCoro::Task<AgentControlStatus> BridgeGlue::loadAgentControl()
{
    const AccountSettings account = requireAccount();
    co_return co_await account.loadAgentControl();
}

QCoro::Task<AgentControlStatus> BridgeGlue::setAgentControl(
    std::optional<bool> enabled, std::optional<qint64> hourlyLimit)
{
    const AccountSettings account = requireAccount();
    co_return co_await account.setAgentControl(enabled, hourlyLimit);
}

void BridgeGlue::startLink()
{
    // Before attach there is no handler to deliver jobs to, so this does nothing. Pairing again
    // while a link is open replaces that link.
    if (m_pipeline)
        m_link->start(m_pipeline->link, m_pipeline->registry->capabilities());
}

void BridgeGlue::stopLink()
{
    // The connection object is kept, which is what lets a later nudge reopen it; drop would
    // discard it.
    if (m_link)
        m_link->stop();
}

void BridgeGlue::nudge()
{
    if (m_link)
        m_link->nudge();
}

void BridgeGlue::linkState(DeviceConnection::State state)
{
    switch (state) {
    case DeviceConnection::State::offline:
        setState(State::offline);
        break;
    case DeviceConnection::State::connecting:
        setState(State::connecting);
        break;
    case DeviceConnection::State::online:
        setState(State::online);
        break;
    case DeviceConnection::State::unpaired:
        // The service refused the device token and the connection deleted it.
        setPaired(false);
        // The flag is already false here, so a listener to stateChanged sees state and isPaired
        // agree.
        setState(State::unpaired);
        break;
    }
}

void BridgeGlue::setState(State state)
{
    // From offline, the reports connecting, connecting, online emit twice. The field is stored
    // before the signal, so a slot that reads state() gets the new value.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void BridgeGlue::setPaired(bool paired)
{
    if (m_paired == paired)
        return;
    m_paired = paired;
    emit pairedChanged(paired);
}

void BridgeGlue::setLastError(const QString& text)
{
    // Null and empty QStrings compare equal, so clearing an already empty text emits nothing.
    if (m_lastError == text)
        return;
    m_lastError = text;
    emit lastErrorChanged();
}

} // namespace tandrel
