#pragma once

#include "DeviceBridge/Cloud/AgentControlStatus.h"
#include "DeviceBridge/Cloud/DeviceList.h"
#include "DeviceBridge/Cloud/HTTPTransport.h"
#include "DeviceBridge/Cloud/RemoteJob.h"
#include "DeviceBridge/Cloud/TokenStore.h"
#include "DeviceBridge/Cloud/WakePath.h"
#include "DeviceBridge/Model/ApprovalChoice.h"
#include "DeviceBridge/Model/ClaimOutcome.h"
#include "DeviceBridge/Model/DevicePlatform.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/JobResult.h"
#include "DeviceBridge/Model/PairedDevice.h"
#include "DeviceBridge/Model/PendingApproval.h"
#include "DeviceBridge/Pipeline/DecisionPoster.h"
#include "DeviceBridge/Relay/RelayStep.h"

#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

// The device's REST client of the service. A value: copies share the transport and the token store,
// and a call may outlive the copy it was made on. Every call but pairing carries the device token,
// and a 401 to such a call deletes the token and fails as not paired.
class DeviceAPI : public DecisionPoster {
public:
    struct JobList {
        std::vector<Job> jobs;
        bool deferred = false;
        bool operator==(const JobList&) const = default;
    };

    using ClaimOutcome = tandrel::ClaimOutcome;

    // Every request and the live link carry the app's version under this header when there is one.
    static constexpr auto appVersionHeader = "X-Tandrel-App";

    DeviceAPI(QUrl baseURL, std::shared_ptr<HTTPTransport> transport, std::shared_ptr<TokenStore> tokens,
              std::optional<QString> appVersion = std::nullopt);

    const QUrl& baseURL() const { return m_baseURL; }
    const std::optional<QString>& appVersion() const { return m_appVersion; }
    const std::shared_ptr<TokenStore>& tokens() const { return m_tokens; }
    // For a request of another shape than `send` builds (the helper's pair-code request).
    const std::shared_ptr<HTTPTransport>& transport() const { return m_transport; }

    // The stored device token; not paired when there is none or it is empty.
    QString requireToken() const;

    // Builds and sends one request. `path` starts with "/" and may carry a query that is already
    // percent-encoded. Returns the body of a 2xx answer; any other status is a BridgeError, a failed
    // transport its own TransportError.
    QCoro::Task<QByteArray> send(QByteArray method, QString path, std::optional<JSONValue> body, bool authorised) const;

    // Pairs with a typed code, without the device token, and stores the token the service issues.
    QCoro::Task<PairedDevice> pair(QString code, QString name, DevicePlatform platform,
                                   std::optional<QString> nonce = std::nullopt) const;
    QCoro::Task<std::vector<Job>> jobs(std::optional<WakePath> via = std::nullopt,
                                       std::optional<std::vector<JobKind>> kinds = std::nullopt,
                                       bool untapped = false, std::optional<QString> only = std::nullopt) const;
    QCoro::Task<JobList> jobsToClaim(std::optional<WakePath> via = std::nullopt,
                                     std::optional<std::vector<JobKind>> kinds = std::nullopt, bool untapped = false,
                                     std::optional<QString> only = std::nullopt) const;
    QCoro::Task<ClaimOutcome> claim(QString jobId, std::optional<WakePath> via = std::nullopt) const; // never fails
    QCoro::Task<RelayStep> relayStep(QString jobId) const;
    QCoro::Task<> registerActivity(std::optional<QString> token, bool sandbox) const; // never fails
    QCoro::Task<> pushAck(QString jobId) const;                                       // never fails
    QCoro::Task<> postResult(JobResult result) const;
    QCoro::Task<std::vector<PendingApproval>> approvals() const;
    QCoro::Task<> decide(QString jobId, QString digest, ApprovalChoice decision) const;
    // The runner's decision poster: the same call.
    QCoro::Task<void> decide(const QString& jobId, const QString& digest, ApprovalChoice decision) override
    {
        return std::as_const(*this).decide(QString(jobId), QString(digest), decision);
    }
    QCoro::Task<RemoteJob> request(JobKind kind, JSONObject args, std::optional<QString> device, bool approved,
                                   double waitSeconds, bool quiet) const;
    QCoro::Task<RemoteJob> requestResult(QString jobId) const;
    QCoro::Task<> setCanApprove(bool canApprove) const;
    QCoro::Task<bool> setHubMode(bool on) const;
    QCoro::Task<bool> setHubAlerts(std::optional<bool> on, std::optional<QString> timeZone) const;
    // Nothing when the account offers no AI agent control (404).
    QCoro::Task<std::optional<AgentControlStatus>> agentControl() const;
    QCoro::Task<AgentControlStatus> setAgentControl(std::optional<bool> enabled, std::optional<qint64> hourlyLimit) const;
    QCoro::Task<bool> registerPush(std::optional<QString> token, bool sandbox) const; // never fails
    QCoro::Task<DeviceList> devices() const;
    // Lets another device of the account approve, or stops it; a refusal is notAnApprover.
    QCoro::Task<> setApprover(QString deviceId, bool canApprove) const;

    // The request that opens the live link at "device/ws" (ws for an http base, wss otherwise).
    QNetworkRequest socketRequest() const;

    // The base URL with an already-encoded path appended after exactly one "/".
    QUrl url(const QString& encodedPath) const;

private:
    QUrl m_baseURL;
    std::shared_ptr<HTTPTransport> m_transport;
    std::shared_ptr<TokenStore> m_tokens;
    std::optional<QString> m_appVersion;
};

} // namespace tandrel
