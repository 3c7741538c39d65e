#pragma once

#include "DeviceBridge/Cloud/AgentControlStatus.h"
#include "DeviceBridge/Cloud/BrandConfig.h"
#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/DeviceConnection.h"
#include "Platform/PasskeyCeremony.h"
#include "Tandrel/Bridge/AccountSettings.h"
#include "Tandrel/Bridge/DevicePairing.h"
#include "Tandrel/Bridge/JobPipeline.h"
#include "Tandrel/Bridge/PairingBridge.h"
#include "Tandrel/Bridge/SignInOutcome.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

class ActivityLog;
class AlwaysAllowStore;
class LiveLink;

// How coroutines live on the app's objects (this façade and its parts, MacSettings, the device
// program, every window model):
// - A coroutine member of an app QObject copies what it needs before its first co_await, as
//   DeviceAPI and JobRunnerLink do, or holds a QPointer to itself and checks it after each co_await.
//   When the object is gone it ends without touching it: no field, no signal, no log line.
// - An object that lives shorter than what it awaits (a window, a window's model) starts the task
//   with QCoro::connect(task, this, callback), so nothing runs on it once it is gone. A task handed
//   to QCoro::connect catches its own errors.

// The app's link to the cloud service, the one place that holds the bridge's state. The work is done
// by its parts, which report back by their answers and signals and never set its fields: the job
// pipeline, built once; the live link, which announces what the Mac can do; the pairing; the
// account's settings. Without a service address it builds nothing and says so.
class BridgeGlue : public QObject, public PairingBridge {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isPaired READ isPaired NOTIFY pairedChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
public:
    enum class State { notConfigured, unpaired, offline, connecting, online };
    Q_ENUM(State)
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
        // Run after a pairing, in order, once it is logged and before the link starts.
        std::vector<std::function<void()>> afterPairing;
        // The job ledger "job-ledger.sqlite" is kept here.
        QString supportFolder;
        std::chrono::milliseconds pingEvery { 25'000 };
        std::chrono::milliseconds pongWithin { 10'000 };
    };
    using Installer = JobPipeline::Installer;

    BridgeGlue(Parts parts, std::shared_ptr<ActivityLog> log, QObject* parent = nullptr);
    ~BridgeGlue() override;

    State state() const { return m_state; }
    bool isPaired() const { return m_paired; }
    // The person-facing text of the last failed operation; empty for none.
    const QString& lastError() const { return m_lastError; }
    const std::optional<DeviceAPI>& api() const { return m_api; }
    // The account client and the passkey sheet the pairing uses; none without a service address.
    std::optional<AppConnectAPI> account() const;
    std::shared_ptr<PasskeyCeremony> passkeys() const;
    // The capabilities the live link announced last; none before the first connection.
    std::optional<QStringList> announced() const;

    // Builds the pipeline once (with a service address) and connects when this Mac is paired.
    void attach(const Installer& install, std::shared_ptr<AlwaysAllowStore> alwaysAllowed);
    // Replaces the live link with one that announces the executors' capabilities, when they differ
    // from the ones it announced.
    void announce();

    QString appDisplayName() const override { return m_parts.appName; }
    QCoro::Task<void> pair(QString code, QString name) override;
    QCoro::Task<SignInOutcome> signIn(QString name) override;
    // The steps after any pairing: paired, logged, the after-pairing hooks, the approver role sent
    // when this Mac may approve, the live link started.
    QCoro::Task<void> adoptPairing(QString name);
    // Never throws: a failure is logged and kept in lastError.
    QCoro::Task<void> disconnect();
    // A one-time code with which the Apple Home helper, holding the nonce, pairs as a device of its
    // own; only a paired Mac gets one.
    QCoro::Task<QString> homeHelperPairCode(QString nonce);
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
    void linkState(DeviceConnection::State state);
    void setState(State state);
    void setPaired(bool paired);
    void setLastError(const QString& text);
    const DevicePairing& requirePairing() const;
    const AccountSettings& requireAccount() const;

    Parts m_parts;
    std::shared_ptr<ActivityLog> m_log;
    std::optional<DeviceAPI> m_api;
    std::optional<DevicePairing> m_pairing;
    std::optional<AccountSettings> m_account;
    std::optional<JobPipeline> m_pipeline;
    std::unique_ptr<LiveLink> m_link;
    State m_state = State::notConfigured;
    bool m_paired = false;
    QString m_lastError;
};

} // namespace tandrel
