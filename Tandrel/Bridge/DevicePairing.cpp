#include "Tandrel/Bridge/DevicePairing.h"

#include "DeviceBridge/Model/BridgeError.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Texts/UserMessage.h"

namespace tandrel {

namespace {

const QString sheetErrorText = QStringLiteral("The passkey sheet did not open (Apple sign-in error %1)");

// The platform's passkey sheet as the account client's sign-in. A sheet that failed, or that needed an
// interaction it may not have, means no passkey can be used here: its code is kept for the log.
QCoro::Task<std::optional<PasskeyAssertion>> assertionFromSheet(
    std::shared_ptr<PasskeyCeremony> ceremony, PasskeyOptions options, std::optional<int>& sheetError)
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

DevicePairing::DevicePairing(DeviceAPI api, std::optional<AppConnectAPI> account,
    std::shared_ptr<PasskeyCeremony> passkeys, std::shared_ptr<ActivityLog> log, QString appName)
    : m_api(std::move(api))
    , m_account(std::move(account))
    , m_passkeys(std::move(passkeys))
    , m_log(std::move(log))
    , m_appName(std::move(appName))
{
}

QCoro::Task<void> DevicePairing::pair(QString code, QString name) const
{
    const DeviceAPI api = m_api;
    co_await api.pair(code, name, DevicePlatform::macos);
}

QCoro::Task<SignInOutcome> DevicePairing::signIn(QString name) const
{
    // Copied, so that the sign-in does not depend on this copy living on.
    const DevicePairing self = *this;
    const AppConnectAPI account = *self.m_account;
    std::optional<int> sheetError;
    const AppConnectAPI::SignIn passkeySignIn = [ceremony = self.m_passkeys, &sheetError](PasskeyOptions options) {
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
        co_return SignInOutcome::failed(userMessage(failure, self.m_appName));
    if (result.isNoPasskey()) {
        if (sheetError)
            self.m_log->add(ActivityLog::Kind::pairing, sheetErrorText.arg(*sheetError));
        co_return SignInOutcome::noPasskey();
    }
    if (!result.pairing->device)
        co_return SignInOutcome::failed(result.pairing->pairError.value_or(QString()));
    co_return SignInOutcome::connected(result.pairing->aiConnected);
}

void DevicePairing::forget() const
{
    m_api.tokens()->remove();
}

} // namespace tandrel
