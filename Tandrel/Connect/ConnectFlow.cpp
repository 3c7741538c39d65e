/*
 * Takes a connect request from its link to an answer. take() records the id and announces it;
 * load(), approve() and decline() are coroutines that talk to the account service and report
 * through a ConnectOutcome. Each of them asks notConfigured() first, then copies what it needs out
 * of m_parts, because the flow may be destroyed while a call is awaited. Errors from the service
 * or the passkey sheet are kept in an exception_ptr and worded by failure() once the try block is
 * over. The id and request travel as arguments, so a link taken meanwhile does not redirect a step
 * under way.
 */
#include "Tandrel/Connect/ConnectFlow.h"

#include "DeviceBridge/Cloud/ConnectLink.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Texts/UserMessage.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

ConnectOutcome outcome(ConnectOutcome::Case which)
{
    ConnectOutcome result;
    result.outcome = which;
    return result;
}

} // namespace

ConnectFlow::ConnectFlow(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

bool ConnectFlow::take(const QUrl& link)
{
    const std::optional<QString> id = ConnectLink::requestID(link, m_parts.hosts, appScheme);
    if (!id)
        return false;
    // Stored before the signal, so a slot that reads requestID() already sees the new id. A later
    // link simply replaces it.
    m_requestID = *id;
    emit requested(*id);
    return true;
}

// An empty result means the step may go on. The steps dereference m_parts.account right after this
// check, so it has to come first in each.
std::optional<ConnectOutcome> ConnectFlow::notConfigured() const
{
    if (m_parts.account)
        return std::nullopt;
    ConnectOutcome result = outcome(ConnectOutcome::Case::failed);
    result.text = BridgeGlue::notConfiguredText(m_parts.appName);
    return result;
}

// Static, with its arguments by value: the coroutine frame owns the ceremony and the options, so
// the sheet can stay open after the flow is gone.
QCoro::Task<PasskeyAssertion> ConnectFlow::assertion(std::shared_ptr<PasskeyCeremony> passkeys, PasskeyOptions options)
{
    const PasskeyCeremony::Answer answer = co_await passkeys->perform(options.ceremonyRequest());
    if (const auto* signature = std::get_if<PasskeyCeremony::Assertion>(&answer))
        co_return PasskeyAssertion::from(*signature);
    // The ceremony can answer with something other than an assertion. That is thrown like a
    // service error, so the caller's catch handles both.
    throw BridgeError::malformed(u"expected a sign-in"_s);
}

ConnectOutcome ConnectFlow::failure(const std::exception_ptr& error, const QString& appName)
{
    try {
        // Rethrown only to pick the case by type. Closing the sheet is no error and carries no
        // text.
        std::rethrow_exception(error);
    } catch (const PasskeyCeremonyError& sheet) {
        if (sheet.code() == PasskeyCeremonyError::Canceled)
            return outcome(ConnectOutcome::Case::cancelled);
        // A ceremony error with another code falls out of this handler and gets its words from
        // userMessage() below, as other exceptions do.
        if (sheet.code() == PasskeyCeremonyError::Failed || sheet.code() == PasskeyCeremonyError::NotInteractive) {
            ConnectOutcome result = outcome(ConnectOutcome::Case::failed);
            result.text = u"No "_s + appName + u" passkey could be used on this Mac."_s;
            return result;
        }
    } catch (...) {
        // Said below in the words the failure has.
    }
    ConnectOutcome result = outcome(ConnectOutcome::Case::failed);
    result.text = userMessage(error, appName);
    return result;
}

QCoro::Task<ConnectOutcome> ConnectFlow::load(QString id)
{
    if (std::optional<ConnectOutcome> refused = notConfigured())
        co_return *refused;
    const AppConnectAPI account = *m_parts.account;
    const std::shared_ptr<PasskeyCeremony> passkeys = m_parts.passkeys;
    const QString appName = m_parts.appName;
    // Checked after the awaits before m_accountName is touched; the rest of the step works on the
    // local copies.
    const QPointer<ConnectFlow> self(this);
    std::exception_ptr failed;
    std::optional<QString> signedInAs;
    std::optional<ConnectRequest> request;
    try {
        if (!account.isSignedIn()) {
            const PasskeyOptions options = co_await account.sessionOptions(false);
            const PasskeyAssertion signature = co_await assertion(passkeys, options);
            const AppConnectAPI::Session session = co_await account.signIn(options, signature);
            signedInAs = session.account.displayName();
        }
        request = co_await account.request(id);
    } catch (...) {
        failed = std::current_exception();
    }
    // Kept even when fetching the request failed after the sign-in. The next load() may find the
    // account signed in and skip that branch, and would then have no name to show.
    if (self && signedInAs)
        self->m_accountName = *signedInAs;
    // Comes before the check of `self`: failure() is static and needs only the copied app name.
    if (failed)
        co_return failure(failed, appName);
    if (!self)
        co_return outcome(ConnectOutcome::Case::cancelled);
    // The call succeeded but brought no request, which is different from a failed call.
    if (!request)
        co_return outcome(ConnectOutcome::Case::gone);
    ConnectOutcome result = outcome(ConnectOutcome::Case::waiting);
    result.request = std::move(request);
    // The name is set only by a sign-in made through this flow. An account that was already signed
    // in gets the general wording.
    result.account = self->m_accountName.isEmpty() ? u"your account"_s : self->m_accountName;
    co_return result;
}

QCoro::Task<ConnectOutcome> ConnectFlow::approve(QString id, ConnectRequest request)
{
    if (std::optional<ConnectOutcome> refused = notConfigured())
        co_return *refused;
    const AppConnectAPI account = *m_parts.account;
    const std::shared_ptr<PasskeyCeremony> passkeys = m_parts.passkeys;
    const std::shared_ptr<ActivityLog> log = m_parts.log;
    const QPointer<BridgeGlue> bridge(m_parts.bridge);
    const QString name = m_parts.deviceName();
    // Read before the first await, so the whole approval rests on one answer. A missing bridge
    // counts as not paired.
    const bool paired = bridge && bridge->isPaired();
    const QString appName = m_parts.appName;
    std::optional<AppConnectAPI::Device> pairAs;
    std::optional<QString> deviceName;
    // Exactly one of the two is set: a paired Mac sends just its name, an unpaired one sends a
    // device entry to be paired by the same approval.
    if (paired) {
        deviceName = name;
    } else {
        AppConnectAPI::Device thisMac;
        thisMac.name = name;
        thisMac.platform = DevicePlatform::macos;
        pairAs = thisMac;
    }
    std::exception_ptr failed;
    ConnectApproval approval;
    try {
        const PasskeyOptions options = co_await account.approvalOptions(id);
        const PasskeyAssertion signature = co_await assertion(passkeys, options);
        approval = co_await account.approve(id, options, signature, pairAs, deviceName);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed)
        co_return failure(failed, appName);
    // Logged only once the service has accepted, and before `request` is moved into the outcome
    // below, since the line reads its client name.
    log->add(ActivityLog::Kind::approved, u"Approved the connection of “"_s + request.clientName + u"”"_s);
    // The approval stored the device token; the rest of a pairing follows.
    if (approval.device && bridge)
        co_await bridge->adoptPairing(name);
    ConnectOutcome result = outcome(ConnectOutcome::Case::connected);
    result.request = std::move(request);
    result.approval = std::move(approval);
    co_return result;
}

QCoro::Task<ConnectOutcome> ConnectFlow::decline(QString id, ConnectRequest request)
{
    if (std::optional<ConnectOutcome> refused = notConfigured())
        co_return *refused;
    const AppConnectAPI account = *m_parts.account;
    const std::shared_ptr<ActivityLog> log = m_parts.log;
    const QString appName = m_parts.appName;
    std::exception_ptr failed;
    try {
        // Declining asks for no passkey and does not sign in first, unlike load().
        co_await account.decline(id);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed)
        co_return failure(failed, appName);
    log->add(ActivityLog::Kind::declined, u"Declined the connection of “"_s + request.clientName + u"”"_s);
    ConnectOutcome result = outcome(ConnectOutcome::Case::declined);
    result.request = std::move(request);
    co_return result;
}

} // namespace tandrel
