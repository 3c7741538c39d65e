/*
 * Builds the requests of the account side, sends them through one private call and turns the
 * replies into typed results. A passkey step takes two calls: one fetches PasskeyOptions, the next
 * returns the credential with the challenge from those same options. Opening a session fills the
 * session store, which authorised calls read on each send, so a sign-in must come before them.
 * Pairing and approval can also fill the device token store. Tokens are saved only after the reply
 * has been decoded, so a malformed reply leaves both stores as they were.
 */
#include "DeviceBridge/Cloud/AppConnectAPI.h"

#include "DeviceBridge/Cloud/ServiceCall.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <algorithm>

namespace tandrel {

namespace {

const QString notPairedText = QStringLiteral("This device was not paired. Try again, or pair with a code.");
const QString alreadyAnsweredText = QStringLiteral("This request was already answered.");
constexpr int requestIDLength = 22;
// Applies only to the deviceName of an approval; the name inside a Device is sent uncut.
constexpr int deviceNameLimit = 60;

const QByteArray getMethod = "GET";
const QByteArray postMethod = "POST";
const QByteArray deleteMethod = "DELETE";
const QString sessionPath = QStringLiteral("/app/v1/session");
const QString sessionOptionsPath = QStringLiteral("/app/v1/session/options");
const QString deletionPath = QStringLiteral("/app/v1/account/delete");
const QString deletionOptionsPath = QStringLiteral("/app/v1/account/delete/options");

// Only ids that pass the request-id check get here, so nothing in them can change the path.
QString requestPath(const QString& id, const char* action = nullptr)
{
    // With the action "approve" the path is "/app/v1/requests/", the id, then "/approve"; without
    // an action it ends at the id.
    QString path = QStringLiteral("/app/v1/requests/") + id;
    if (action)
        path += u'/' + QLatin1String(action);
    return path;
}

// An empty object, not an absent body: a POST with nothing to say still sends {}, while the GET
// and DELETE calls pass nullopt.
JSONValue noFields()
{
    return JSONObject {};
}

JSONValue parsed(const QByteArray& body)
{
    return JSONValue::parse(QByteArrayView(body));
}

JSONValue deviceJSON(const AppConnectAPI::Device& device)
{
    return JSONValue::object({
        { QStringLiteral("name"), device.name },
        { QStringLiteral("platform"), toWire(device.platform) },
    });
}

// Swallowing every exception lets callers run this just before throwing their own error, or after
// the service has already deleted the account, without changing that outcome.
void forget(TokenStore& store)
{
    try {
        store.remove();
    } catch (...) {
        // Forgetting a token that cannot be deleted changes nothing the caller can act on.
    }
}

} // namespace

AppConnectAPI::AppConnectAPI(QUrl baseURL, std::shared_ptr<HTTPTransport> transport, std::shared_ptr<TokenStore> session,
    std::shared_ptr<TokenStore> deviceTokens)
    : m_baseURL(std::move(baseURL))
    , m_transport(std::move(transport))
    , m_session(std::move(session))
    , m_deviceTokens(std::move(deviceTokens))
{
}

// Returns the body of a 2xx reply and throws for any other status. A call that is not authorised
// carries no token, so its 401 is an ordinary refusal and leaves the stored session alone.
QCoro::Task<QByteArray> AppConnectAPI::send(QByteArray method, QString path, std::optional<JSONValue> body, bool authorised) const
{
    // Copied, so that the call does not depend on this copy of the client living on.
    const AppConnectAPI self = *this;
    HTTPRequest request = ServiceCall::request(method, ServiceCall::url(self.m_baseURL, path), body);
    if (authorised) {
        const std::optional<QString> token = self.m_session->load();
        // An empty stored text counts as no session, as in isSignedIn, and the call ends before
        // anything is sent.
        if (!token || token->isEmpty())
            throw BridgeError::notSignedIn();
        request.headers.push_back({ "Authorization", "Bearer " + token->toUtf8() });
    }

    const HTTPResponse response = co_await self.m_transport->send(std::move(request));
    if (response.status >= 200 && response.status <= 299)
        co_return response.body;
    if (response.status == 401 && authorised) {
        // The service no longer knows this session; the device's own pairing is another matter.
        forget(*self.m_session);
        throw BridgeError::notSignedIn();
    }
    throw ServiceCall::refusal(response);
}

// A missing mode, a mode that is not a string or not a known one, and a missing publicKey all give
// the same malformed error. The content of publicKey is not examined here but handed on to
// PasskeyOptions::make.
PasskeyOptions AppConnectAPI::decodeOptions(const QByteArray& body)
{
    const JSONValue reply = parsed(body);
    const JSONValue* mode = reply.find(QStringLiteral("mode"));
    const JSONValue* publicKey = reply.find(QStringLiteral("publicKey"));
    const auto parsedMode = mode && mode->string() ? fromWire<PasskeyOptions::Mode>(*mode->string()) : std::nullopt;
    if (!parsedMode || !publicKey)
        throw BridgeError::malformed(QStringLiteral("passkey options"));
    return PasskeyOptions::make(*parsedMode, *publicKey);
}

// The challenge ties the credential to its options, so these must be the options the ceremony ran
// with. Callers may add members to the result, as signInAndPair does with the device.
JSONObject AppConnectAPI::passkeyAnswer(const PasskeyOptions& options, JSONValue credential)
{
    return { { QStringLiteral("challenge"), options.challengeText }, { QStringLiteral("credential"), std::move(credential) } };
}

// Looks only at the local store: a session the service has ended still counts as signed in until
// an authorised call gets a 401.
bool AppConnectAPI::isSignedIn() const
{
    try {
        const std::optional<QString> token = m_session->load();
        return token && !token->isEmpty();
    } catch (...) {
        return false;
    }
}

QCoro::Task<PasskeyOptions> AppConnectAPI::sessionOptions(bool create) const
{
    JSONObject body;
    // With create false the member is left out, which gives the same empty object that
    // pairWithExistingAccount sends.
    if (create)
        body.emplace(QStringLiteral("create"), true);
    // No copy of the client is needed here: send makes its own before it first suspends, and
    // nothing after the await touches a member.
    co_return decodeOptions(co_await send(postMethod, sessionOptionsPath, JSONValue(std::move(body)), false));
}

// Shared by signIn and registerPasskey, which differ only in the credential they pass. It is sent
// unauthorised, because the session token comes from its reply.
QCoro::Task<AppConnectAPI::Session> AppConnectAPI::openSession(PasskeyOptions options, JSONValue credential) const
{
    // Copied, so that the call does not depend on this copy of the client living on.
    const AppConnectAPI self = *this;
    const JSONValue answer = passkeyAnswer(options, std::move(credential));
    const QByteArray body = co_await self.send(postMethod, sessionPath, answer, false);
    const JSONValue json = parsed(body);
    const JSONRecord reply(json);
    const auto token = reply.required<QString>(QStringLiteral("token"));
    Session session { reply.required<AppAccount>(QStringLiteral("account")),
        reply.optional<bool>(QStringLiteral("canReuseICloud")).value_or(false) };
    // An empty token would be stored and then read back as signed out, so it is refused before the
    // store is touched.
    if (token.isEmpty())
        throw BridgeError::malformed(QStringLiteral("empty session"));
    // Not guarded as forget is: an exception from the store reaches the caller, who then gets no
    // Session.
    self.m_session->save(token);
    co_return session;
}

QCoro::Task<AppConnectAPI::Session> AppConnectAPI::signIn(PasskeyOptions options, PasskeyAssertion assertion) const
{
    co_return co_await openSession(std::move(options), assertion.toJSON());
}

QCoro::Task<AppConnectAPI::Session> AppConnectAPI::registerPasskey(PasskeyOptions options, PasskeyRegistration registration) const
{
    co_return co_await openSession(std::move(options), registration.toJSON());
}

// Signs in and asks for the pairing in one request. The sign-in can succeed while the pairing does
// not; that is reported through pairError, not by an exception.
QCoro::Task<AccountPairing> AppConnectAPI::signInAndPair(PasskeyOptions options, std::optional<PasskeyAssertion> assertion,
    std::optional<PasskeyRegistration> registration, Device as) const
{
    // Copied, so that the call does not depend on this copy of the client living on.
    const AppConnectAPI self = *this;
    if (!assertion && !registration)
        throw BridgeError::malformed(QStringLiteral("no passkey answer"));
    JSONObject body = passkeyAnswer(options, assertion ? assertion->toJSON() : registration->toJSON());
    body.emplace(QStringLiteral("device"), deviceJSON(as));

    const JSONValue json = parsed(co_await self.send(postMethod, sessionPath, JSONValue(std::move(body)), false));
    const JSONRecord reply(json);
    const auto token = reply.required<QString>(QStringLiteral("token"));
    AccountPairing pairing { reply.required<AppAccount>(QStringLiteral("account")),
        reply.optional<PairedDevice>(QStringLiteral("device")), reply.optional<bool>(QStringLiteral("aiConnected")).value_or(false),
        reply.optional<QString>(QStringLiteral("pairError")) };
    const auto deviceToken = reply.optional<QString>(QStringLiteral("deviceToken"));
    if (token.isEmpty())
        throw BridgeError::malformed(QStringLiteral("empty session"));

    // Saved before the device token and whatever became of the pairing, so an exception while
    // storing the device token still leaves the person signed in.
    self.m_session->save(token);
    // A device counts as paired only with a usable token beside it. A reply with a device but an
    // empty deviceToken comes back with the device cleared and pairError set to the service's
    // reason, or to the fixed text without one. So exactly one of device and pairError is set.
    if (pairing.device && deviceToken && !deviceToken->isEmpty()) {
        self.m_deviceTokens->save(*deviceToken);
        pairing.pairError.reset();
    } else {
        pairing.device.reset();
        pairing.pairError = pairing.pairError.value_or(notPairedText);
    }
    co_return pairing;
}

QCoro::Task<ExistingAccountPairing> AppConnectAPI::pairWithExistingAccount(Device as, SignIn ceremony) const
{
    // Copied, so that the call does not depend on this copy of the client living on.
    const AppConnectAPI self = *this;
    PasskeyOptions options = decodeOptions(co_await self.send(postMethod, sessionOptionsPath, noFields(), false));
    // The ceremony can only yield an assertion, so options for creating a passkey are refused
    // before the person is asked for anything.
    if (options.mode != PasskeyOptions::Mode::get)
        throw BridgeError::malformed(QStringLiteral("expected sign-in options"));
    // The ceremony gets a copy, because the challenge in these options is needed again for the
    // sign-in below. An exception from the ceremony passes through; only an empty result becomes
    // noPasskey.
    std::optional<PasskeyAssertion> assertion = co_await ceremony(options);
    if (!assertion)
        co_return ExistingAccountPairing::noPasskey();
    AccountPairing pairing = co_await self.signInAndPair(std::move(options), std::move(assertion), std::nullopt, std::move(as));
    co_return ExistingAccountPairing::paired(std::move(pairing));
}

QCoro::Task<void> AppConnectAPI::signOut() const
{
    // Copied, so that the call does not depend on this copy of the client living on.
    const AppConnectAPI self = *this;
    try {
        co_await self.send(deleteMethod, sessionPath, std::nullopt, true);
    } catch (...) {
        // Signing out here must not depend on the service hearing of it.
    }
    // Must come after the call, since send reads the stored token to authorise it. After a 401
    // send has already forgotten the token, and this second removal does no harm.
    forget(*self.m_session);
}

// Sent without the session token, as is the deletion itself: the passkey answer travels in the
// body, so neither call needs a stored session.
QCoro::Task<PasskeyOptions> AppConnectAPI::deleteAccountOptions() const
{
    co_return decodeOptions(co_await send(postMethod, deletionOptionsPath, noFields(), false));
}

QCoro::Task<AccountDeletion> AppConnectAPI::deleteAccount(PasskeyOptions options, PasskeyAssertion assertion) const
{
    // Copied, so that the call does not depend on this copy of the client living on.
    const AppConnectAPI self = *this;
    const JSONValue answer = passkeyAnswer(options, assertion.toJSON());
    QByteArray body;
    // Only an HTTP error with both status 409 and the code "cancel_first" becomes a result; a 409
    // with any other code is thrown on unchanged.
    try {
        body = co_await self.send(postMethod, deletionPath, answer, false);
    } catch (const BridgeError& error) {
        // A subscription still running is the one refusal the person can act on: where to cancel it.
        if (error.kind() != BridgeError::Kind::http || error.status() != 409 || error.code() != QStringLiteral("cancel_first"))
            throw;
        // Built from the base URL and not read from the reply; only the message comes from the
        // service.
        const QUrl manageURL = ServiceCall::url(self.m_baseURL, QStringLiteral("account"));
        co_return AccountDeletion { AccountDeletion::CancelSubscriptionFirst { error.detail(), manageURL } };
    }
    const JSONValue json = parsed(body);
    const JSONRecord reply(json);
    const bool ok = reply.required<bool>(QStringLiteral("ok"));
    const AccountDeletion::Deleted deleted { reply.optional<qint64>(QStringLiteral("cancelledSubscriptions")).value_or(0),
        reply.optional<qint64>(QStringLiteral("pendingCancellations")).value_or(0) };
    if (!ok)
        throw BridgeError::malformed(QStringLiteral("account delete"));
    // Reached only once the service has answered ok, so a refused or malformed deletion keeps both
    // tokens. The device token goes too, as the pairing belonged to the deleted account.
    forget(*self.m_session);
    forget(*self.m_deviceTokens);
    co_return AccountDeletion { deleted };
}

bool AppConnectAPI::isRequestID(const QString& text)
{
    // Every accepted character is one code unit and one user-perceived character, so counting code
    // units decides the length as well.
    if (text.size() != requestIDLength)
        return false;
    // Compares plain ASCII ranges, because QChar's own letter test would also accept letters such
    // as "é". A slash, dot or percent sign fails as well.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
    });
}

// Its callers are coroutines, so a bad id surfaces when their task is awaited, not at the call,
// and before any request is sent.
void AppConnectAPI::checkRequestID(const QString& id)
{
    if (!isRequestID(id))
        throw BridgeError::malformed(QStringLiteral("request id"));
}

QCoro::Task<std::optional<ConnectRequest>> AppConnectAPI::request(QString id) const
{
    checkRequestID(id);
    QByteArray body;
    try {
        body = co_await send(getMethod, requestPath(id), std::nullopt, true);
    } catch (const BridgeError& error) {
        // Only a 404 means the request is gone. An expired session arrives as notSignedIn and is
        // thrown on, so it cannot be mistaken for a missing request.
        if (error.kind() == BridgeError::Kind::http && error.status() == 404)
            co_return std::nullopt;
        throw;
    }
    co_return ConnectRequest::fromJSON(parsed(body));
}

// Unlike the options for sign-in and deletion, these are asked for with the session token.
QCoro::Task<PasskeyOptions> AppConnectAPI::approvalOptions(QString id) const
{
    checkRequestID(id);
    co_return decodeOptions(co_await send(postMethod, requestPath(id, "options"), noFields(), true));
}

QCoro::Task<ConnectApproval> AppConnectAPI::approve(QString id, PasskeyOptions options, PasskeyAssertion assertion,
    std::optional<Device> pairAs, std::optional<QString> deviceName) const
{
    // Copied, so that the call does not depend on this copy of the client living on.
    const AppConnectAPI self = *this;
    JSONObject body = passkeyAnswer(options, assertion.toJSON());
    // At most one of the two members is sent. With pairAs the deviceName is ignored, and an empty
    // deviceName is left out.
    if (pairAs)
        body.emplace(QStringLiteral("device"), deviceJSON(*pairAs));
    else if (deviceName && !deviceName->isEmpty())
        body.emplace(QStringLiteral("deviceName"), PerceivedText::prefix(*deviceName, deviceNameLimit));
    checkRequestID(id);

    const JSONValue json = parsed(co_await self.send(postMethod, requestPath(id, "approve"), JSONValue(std::move(body)), true));
    const JSONRecord reply(json);
    const bool ok = reply.required<bool>(QStringLiteral("ok"));
    ConnectApproval approval { reply.optional<bool>(QStringLiteral("deviceOnly")).value_or(false),
        reply.optional<PairedDevice>(QStringLiteral("device")), reply.optional<QString>(QStringLiteral("pairError")) };
    const auto token = reply.optional<QString>(QStringLiteral("token"));
    // An ok of false inside a 2xx reply is raised as an HTTP 409, so callers handle it like a
    // refusal by status. No token has been saved by then.
    if (!ok)
        throw BridgeError::http(409, alreadyAnsweredText, std::nullopt);
    // The approval stands even when the pairing does not: without a usable token the device is
    // cleared, while pairError stays as received, with no text filled in.
    if (approval.device && token && !token->isEmpty())
        self.m_deviceTokens->save(*token);
    else
        approval.device.reset();
    co_return approval;
}

QCoro::Task<void> AppConnectAPI::decline(QString id) const
{
    checkRequestID(id);
    // The reply's body is not read; any 2xx status counts as declined.
    co_await send(postMethod, requestPath(id, "decline"), noFields(), true);
}

} // namespace tandrel
