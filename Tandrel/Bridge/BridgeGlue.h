#pragma once

#include "DeviceBridge/Cloud/AgentControlStatus.h"
#include "DeviceBridge/Cloud/AppConnectAPI.h"
#include "DeviceBridge/Cloud/BrandConfig.h"
#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/DeviceConnection.h"
#include "Platform/PasskeyCeremony.h"
#include "Tandrel/Bridge/SignInOutcome.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

class ActivityLog;
class AlwaysAllowStore;
class ApprovalPolicy;
class ConnectionBox;
class ExecutorRegistry;
class JobRunner;

// The app's link to the cloud service: builds the job pipeline once, pairs and disconnects this Mac,
// keeps one live connection that announces what the Mac can do, and reads and changes the account's
// AI agent control. Without a service address it builds nothing and says so.
class BridgeGlue : public QObject {
    Q_OBJECT
public:
    enum class State { notConfigured, unpaired, offline, connecting, online };
    static QString toWire(State state);

    struct Parts {
        std::optional<BrandConfig> config;
        std::shared_ptr<HTTPTransport> transport;
        std::shared_ptr<TokenStore> deviceTokens;
        // The account session of passkey sign-ins; without it there is no account client.
        std::shared_ptr<TokenStore> sessionTokens;
        // The platform's passkey sheet; none means this machine has none.
        std::shared_ptr<PasskeyCeremony> passkeys;
        QString appName;
        // Sent with every request and on the live link; none sends no version.
        std::optional<QString> appVersion;
        // Whether this Mac may approve actions, read when pairing ends.
        std::function<bool()> mayApprove;
        // "job-ledger.json" is kept here.
        QString supportFolder;
        std::chrono::milliseconds pingEvery { 25'000 };
        std::chrono::milliseconds pongWithin { 10'000 };
    };
    // Fills the registry with this Mac's executors and sets their approval rules.
    using Installer = std::function<void(ExecutorRegistry&, ApprovalPolicy&)>;

    BridgeGlue(Parts parts, std::shared_ptr<ActivityLog> log, QObject* parent = nullptr);
    ~BridgeGlue() override;

    State state() const { return m_state; }
    bool isPaired() const { return m_paired; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const std::optional<DeviceAPI>& api() const { return m_api; }
    // The capabilities the live link announced last; none before the first connection.
    const std::optional<QStringList>& announced() const { return m_announced; }

    // Builds the pipeline once (with a service address) and connects when this Mac is paired.
    void attach(const Installer& install, std::shared_ptr<AlwaysAllowStore> alwaysAllowed);
    // Replaces the live link with one that announces the executors' capabilities, when they differ
    // from the ones it announced.
    void announce();

    // Pairs with a code from the AI agent; the service's refusal is thrown unchanged.
    QCoro::Task<void> pair(QString code, QString name);
    // Pairs through a passkey sign-in to the account. Never throws.
    QCoro::Task<SignInOutcome> signIn(QString name);
    // Never throws: a failure is logged and kept in lastError.
    QCoro::Task<void> disconnect();
    QCoro::Task<AgentControlStatus> loadAgentControl();
    QCoro::Task<AgentControlStatus> setAgentControl(std::optional<bool> enabled, std::optional<qint64> hourlyLimit);

    static QString notConfiguredText(const QString& appName);

    // For sleep and wake, and the network coming back: one liveness check while online, else an
    // immediate reconnect; stopping closes the link until the next nudge.
    void nudge();
    void stopLink();

signals:
    void stateChanged(BridgeGlue::State state);
    void pairedChanged(bool paired);
    void lastErrorChanged();

private:
    void startLink();
    void dropLink();
    void connectionState(DeviceConnection::State state);
    void setState(State state);
    void setPaired(bool paired);
    void setLastError(std::optional<QString> text);
    const DeviceAPI& requireAPI() const;
    QCoro::Task<void> finishPairing(DeviceAPI api, QString name);

    Parts m_parts;
    std::shared_ptr<ActivityLog> m_log;
    std::optional<DeviceAPI> m_api;
    std::optional<AppConnectAPI> m_account;
    std::shared_ptr<ExecutorRegistry> m_registry;
    std::shared_ptr<JobRunner> m_runner;
    std::shared_ptr<LinkHandler> m_link;
    std::shared_ptr<ConnectionBox> m_box;
    std::unique_ptr<DeviceConnection> m_connection;
    std::optional<QStringList> m_announced;
    State m_state = State::notConfigured;
    bool m_paired = false;
    std::optional<QString> m_lastError;
};

} // namespace tandrel
