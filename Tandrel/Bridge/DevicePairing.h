#pragma once

#include "DeviceBridge/Cloud/AppConnectAPI.h"
#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "Platform/PasskeyCeremony.h"
#include "Tandrel/Bridge/SignInOutcome.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tandrel {

class ActivityLog;

// Pairs this Mac with the service, by a code or by a passkey sign-in to the account, and forgets the
// pairing. It answers what happened and sets nothing: the after-pairing steps are the caller's. A
// value; a call does not need the copy it was started on.
class DevicePairing {
public:
    // Without `account` there is no passkey sign-in.
    DevicePairing(DeviceAPI api, std::optional<AppConnectAPI> account, std::shared_ptr<PasskeyCeremony> passkeys,
        std::shared_ptr<ActivityLog> log, QString appName);

    bool canSignIn() const { return m_account.has_value(); }
    const std::optional<AppConnectAPI>& account() const { return m_account; }
    const std::shared_ptr<PasskeyCeremony>& passkeys() const { return m_passkeys; }

    // Pairs with a code from the AI agent and stores the token; the service's refusal is thrown
    // unchanged.
    QCoro::Task<void> pair(QString code, QString name) const;
    // The passkey sign-in that also pairs; needs canSignIn. Never throws: `connected` once the token
    // is stored.
    QCoro::Task<SignInOutcome> signIn(QString name) const;
    // Deletes the device token; the token store's failure is thrown.
    void forget() const;

private:
    DeviceAPI m_api;
    std::optional<AppConnectAPI> m_account;
    std::shared_ptr<PasskeyCeremony> m_passkeys;
    std::shared_ptr<ActivityLog> m_log;
    QString m_appName;
};

} // namespace tandrel
