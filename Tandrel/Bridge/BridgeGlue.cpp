#include "Tandrel/Bridge/BridgeGlue.h"

#include "DeviceBridge/Cloud/ConnectionBox.h"
#include "DeviceBridge/Cloud/DeviceConnection.h"
#include "DeviceBridge/Cloud/HTTPResultSink.h"
#include "DeviceBridge/Cloud/JobRunnerLink.h"
#include "DeviceBridge/Cloud/SocketFirstSink.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/FailedJobActivity.h"
#include "DeviceBridge/Pipeline/FileLedgerStorage.h"
#include "DeviceBridge/Pipeline/JobLedger.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MacApprover.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "Platform/UnavailablePasskeyCeremony.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Texts/UserMessage.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

namespace tandrel {

namespace {

const QString sheetErrorText = QStringLiteral("The passkey sheet did not open (Apple sign-in error %1)");

// The platform's passkey sheet as the account client's sign-in. A sheet that failed, or that needed an
// interaction it may not have, means no passkey can be used here: its code is kept for the log.
QCoro::Task<std::optional<PasskeyAssertion>> assertionFromSheet(std::shared_ptr<PasskeyCeremony> ceremony,
    PasskeyOptions options, std::optional<int>& sheetError)
{
    std::optional<PasskeyCeremony::Answer> answer;
    try {
        answer = co_await ceremony->perform(options.ceremonyRequest());
    } catch (const PasskeyCeremonyError& error) {
        if (error.code() != PasskeyCeremonyError::Failed && error.code() != PasskeyCeremonyError::NotInteractive)
            throw;
        sheetError = error.code();
    }
    if (!answer)
        co_return std::nullopt;
    if (const auto* assertion = std::get_if<PasskeyCeremony::Assertion>(&*answer))
        co_return PasskeyAssertion::from(*assertion);
    throw BridgeError::malformed(QStringLiteral("expected a sign-in"));
}

} // namespace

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
    if (!m_parts.config)
        return;
    m_api.emplace(m_parts.config->connectorURL, m_parts.transport, m_parts.deviceTokens, m_parts.appVersion);
    if (m_parts.sessionTokens)
        m_account.emplace(m_parts.config->connectorURL, m_parts.transport, m_parts.sessionTokens, m_parts.deviceTokens);
    if (!m_parts.passkeys)
        m_parts.passkeys = std::make_shared<UnavailablePasskeyCeremony>();
    std::optional<QString> token;
    try {
        token = m_parts.deviceTokens->load();
    } catch (const std::exception&) {
        // An unreadable store holds no usable token: the Mac pairs again.
    }
    m_paired = token && !token->isEmpty();
    m_state = m_paired ? State::offline : State::unpaired;
}

BridgeGlue::~BridgeGlue()
{
    if (m_connection) {
        m_connection->observe({});
        m_connection->stop();
    }
}

void BridgeGlue::attach(const Installer& install, std::shared_ptr<AlwaysAllowStore> alwaysAllowed)
{
    if (!m_api || m_runner)
        return;
    const auto seconds = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; };
    auto policy = std::make_shared<ApprovalPolicy>(alwaysAllowed, ApprovalPolicy::defaultRules(), seconds);
    m_registry = std::make_shared<ExecutorRegistry>();
    install(*m_registry, *policy);
    auto ledger = std::make_shared<JobLedger>(
        std::make_shared<FileLedgerStorage>(QDir(m_parts.supportFolder).filePath(QStringLiteral("job-ledger.json"))));
    m_box = std::make_shared<ConnectionBox>();
    m_runner = std::make_shared<JobRunner>(m_registry, policy, alwaysAllowed, ledger, std::make_shared<MacApprover>(m_log),
        std::make_shared<SocketFirstSink>(HTTPResultSink(*m_api), m_box), std::make_shared<DeviceAPI>(*m_api),
        [] { return double(QDateTime::currentMSecsSinceEpoch()); });
    m_runner->observe({}, FailedJobActivity::reporter(m_log));
    m_link = std::make_shared<JobRunnerLink>(m_runner);
    if (m_paired)
        startLink();
}

void BridgeGlue::announce()
{
    if (!m_connection || !m_registry)
        return;
    if (m_registry->capabilities() != m_announced)
        startLink();
}

const DeviceAPI& BridgeGlue::requireAPI() const
{
    if (!m_api)
        throw ExecutorError(notConfiguredText(m_parts.appName), ErrorCode::failed);
    return *m_api;
}

QCoro::Task<void> BridgeGlue::pair(QString code, QString name)
{
    const DeviceAPI api = requireAPI();
    setLastError(std::nullopt);
    co_await api.pair(code, name, DevicePlatform::macos);
    co_await finishPairing(api, name);
}

QCoro::Task<SignInOutcome> BridgeGlue::signIn(QString name)
{
    if (!m_account)
        co_return SignInOutcome::failed(notConfiguredText(m_parts.appName));
    const AppConnectAPI account = *m_account;
    const DeviceAPI api = *m_api;
    const std::shared_ptr<PasskeyCeremony> ceremony = m_parts.passkeys;
    setLastError(std::nullopt);

    std::optional<int> sheetError;
    const AppConnectAPI::SignIn passkeySignIn = [ceremony, &sheetError](PasskeyOptions options) {
        return assertionFromSheet(ceremony, std::move(options), sheetError);
    };
    // Named, not temporaries: GCC 12 destroys a braced temporary in a co_await operand twice.
    const AppConnectAPI::Device thisMac { name, DevicePlatform::macos };
    ExistingAccountPairing result;
    std::exception_ptr failure;
    try {
        result = co_await account.pairWithExistingAccount(thisMac, passkeySignIn);
    } catch (const PasskeyCeremonyError& error) {
        if (error.code() == PasskeyCeremonyError::Canceled)
            co_return SignInOutcome::cancelled();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return SignInOutcome::failed(userMessage(failure, m_parts.appName));
    if (result.isNoPasskey()) {
        if (sheetError)
            m_log->add(ActivityLog::Kind::pairing, sheetErrorText.arg(*sheetError));
        co_return SignInOutcome::noPasskey();
    }
    if (!result.pairing->device)
        co_return SignInOutcome::failed(result.pairing->pairError.value_or(QString()));
    co_await finishPairing(api, name);
    co_return SignInOutcome::connected(result.pairing->aiConnected);
}

QCoro::Task<void> BridgeGlue::finishPairing(DeviceAPI api, QString name)
{
    setPaired(true);
    m_log->add(ActivityLog::Kind::pairing, QStringLiteral("Connected this Mac as “") + name + QStringLiteral("”"));
    if (m_parts.mayApprove && m_parts.mayApprove()) {
        try {
            co_await api.setCanApprove(true);
        } catch (...) {
            // The role is sent again the next time the person changes it; pairing stands.
        }
    }
    startLink();
}

QCoro::Task<void> BridgeGlue::disconnect()
{
    if (m_api) {
        try {
            m_parts.deviceTokens->remove();
        } catch (...) {
            // The token is still stored, so the Mac stays paired and keeps its link: say so.
            const QString text = QStringLiteral("Couldn't disconnect this Mac: ") + userMessage(std::current_exception(), m_parts.appName);
            m_log->add(ActivityLog::Kind::pairing, text);
            setLastError(text);
            co_return;
        }
    }
    dropLink();
    setPaired(false);
    setState(m_api ? State::unpaired : State::notConfigured);
    m_log->add(ActivityLog::Kind::pairing, QStringLiteral("Disconnected this Mac"));
}

QCoro::Task<AgentControlStatus> BridgeGlue::loadAgentControl()
{
    const DeviceAPI api = requireAPI();
    const std::optional<AgentControlStatus> status = co_await api.agentControl();
    if (!status)
        throw ExecutorError(QStringLiteral("AI agent control isn't available on your account yet."), ErrorCode::failed);
    co_return *status;
}

QCoro::Task<AgentControlStatus> BridgeGlue::setAgentControl(std::optional<bool> enabled, std::optional<qint64> hourlyLimit)
{
    const DeviceAPI api = requireAPI();
    if (hourlyLimit)
        hourlyLimit = std::clamp(*hourlyLimit, AgentControlStatus::limitRange.first, AgentControlStatus::limitRange.second);
    std::optional<AgentControlStatus> status;
    try {
        status = co_await api.setAgentControl(enabled, hourlyLimit);
    } catch (const BridgeError& error) {
        if (error.kind() == BridgeError::Kind::http && (error.status() == 403 || error.code() == QStringLiteral("not_an_approver")))
            throw BridgeError::notAnApprover();
        throw;
    }
    m_log->add(ActivityLog::Kind::setting,
        status->enabled ? QStringLiteral("AI agent control on for this account, up to %1 actions an hour").arg(status->hourlyLimit)
                        : QStringLiteral("AI agent control off for this account"));
    co_return *status;
}

void BridgeGlue::startLink()
{
    if (!m_link)
        return;
    dropLink();
    m_announced = m_registry->capabilities();
    DeviceConnection::Timing timing;
    timing.pingEvery = m_parts.pingEvery;
    timing.pongWithin = m_parts.pongWithin;
    // The Mac announces no needs, so "hello" carries no "needs".
    m_connection = std::make_unique<DeviceConnection>(*m_api, m_link, *m_announced, QStringList(), timing);
    m_box->connection = m_connection.get();
    m_connection->observe([this](DeviceConnection::State state) { connectionState(state); });
    m_connection->start();
}

void BridgeGlue::dropLink()
{
    if (!m_connection)
        return;
    m_connection->observe({});
    m_connection->stop();
    m_box->connection = nullptr;
    // Deleted from the event loop: the connection may be what called in here.
    m_connection.release()->deleteLater();
}

void BridgeGlue::stopLink()
{
    if (m_connection)
        m_connection->stop();
}

void BridgeGlue::nudge()
{
    if (m_connection)
        m_connection->nudge();
}

void BridgeGlue::connectionState(DeviceConnection::State state)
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
        setState(State::unpaired);
        break;
    }
}

void BridgeGlue::setState(State state)
{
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

void BridgeGlue::setLastError(std::optional<QString> text)
{
    if (m_lastError == text)
        return;
    m_lastError = std::move(text);
    emit lastErrorChanged();
}

} // namespace tandrel
