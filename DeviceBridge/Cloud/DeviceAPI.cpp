/*
 * Carries out the device's REST calls as coroutines that meet in send: a call builds its path and
 * body, awaits send and, where the answer matters, decodes it. send adds the bearer token and app
 * version and turns any status outside 2xx into an exception, so the calls handle only failures
 * with a special meaning to them. The token store is the shared state: pair writes it,
 * requireToken reads it and send clears it after a 401. Code after an await uses parameters and
 * locals, not members, because the client object may be gone by then.
 */
#include "DeviceBridge/Cloud/DeviceAPI.h"

#include "DeviceBridge/Cloud/ServiceCall.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PairResponse.h"
#include "DeviceBridge/Model/Pairing.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Named, since GCC 12 cannot keep a temporary array (a string literal, a braced list) alive across
// a co_await: bodies are built before the call for the same reason.
const QByteArray getMethod = QByteArrayLiteral("GET");
const QByteArray postMethod = QByteArrayLiteral("POST");

// ASCII letters and digits stay; every other byte of the UTF-8 text becomes "%XX".
QString lettersAndDigits(const QString& text)
{
    // Qt leaves "-", ".", "_" and "~" unescaped by default; the second argument forces them to be
    // escaped as well, so "a-b" becomes "a%2Db".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding({}, "-._~"));
}

// The same, but "-" and "_" stay as well.
QString identifier(const QString& text)
{
    // Escaping "/" keeps an id inside its one path segment or query value: "a/b" becomes "a%2Fb".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding({}, ".~"));
}

JSONValue parsed(const QByteArray& body)
{
    return JSONValue::parse(QByteArrayView(body));
}

// A pairing answer that is not JSON, or lacks the device or the token, is the service's malformed
// answer: the person is told to update the app, not what the decoder found.
PairResponse pairingAnswer(const QByteArray& body)
{
    try {
        PairResponse response = PairResponse::fromJSON(parsed(body));
        // An empty token falls through to the throw after the try, so pair cannot store a token
        // that requireToken would treat as missing.
        if (!response.token.isEmpty())
            return response;
    } catch (const DecodingError& error) {
        throw BridgeError::malformed(u"pairing answer: "_s + QString::fromUtf8(error.what()));
    }
    throw BridgeError::malformed(u"pairing answer without a token"_s);
}

// With deferClaim, kinds "a" and "b" and untapped set, the result is
// "/device/jobs?defer_claim=1&kinds=a,b&untapped=1". A kinds list that is present but empty still
// sends "kinds=", which differs from leaving the filter out.
QString jobQuery(bool deferClaim, const std::optional<WakePath>& via, const std::optional<std::vector<JobKind>>& kinds,
                 bool untapped, const std::optional<QString>& only)
{
    QStringList parts;
    if (deferClaim)
        parts << u"defer_claim=1"_s;
    if (via)
        parts << u"via="_s + toWire(*via);
    if (only)
        parts << u"job="_s + lettersAndDigits(*only);
    if (kinds) {
        QStringList names;
        for (const JobKind& kind : *kinds)
            names << kind.rawValue;
        parts << u"kinds="_s + names.join(u',');
    }
    if (untapped)
        parts << u"untapped=1"_s;
    return parts.isEmpty() ? u"/device/jobs"_s : u"/device/jobs?"_s + parts.join(u'&');
}

QString environment(bool sandbox)
{
    return sandbox ? u"sandbox"_s : u"production"_s;
}

} // namespace

DeviceAPI::DeviceAPI(QUrl baseURL, std::shared_ptr<HTTPTransport> transport, std::shared_ptr<TokenStore> tokens,
                     std::optional<QString> appVersion)
    : m_baseURL(std::move(baseURL))
    , m_transport(std::move(transport))
    , m_tokens(std::move(tokens))
    , m_appVersion(std::move(appVersion))
{
}

QString DeviceAPI::requireToken() const
{
    // The token is loaded on each use and not kept in a member, so one saved or removed through
    // another copy of this client takes effect at the next call.
    const std::optional<QString> token = m_tokens->load();
    if (!token || token->isEmpty())
        throw BridgeError::notPaired();
    return *token;
}

QUrl DeviceAPI::url(const QString& encodedPath) const
{
    return ServiceCall::url(m_baseURL, encodedPath);
}

QCoro::Task<QByteArray> DeviceAPI::send(QByteArray method, QString path, std::optional<JSONValue> body,
                                        bool authorised) const
{
    // Held here, so the call does not depend on this copy of the client living on.
    const std::shared_ptr<HTTPTransport> transport = m_transport;
    const std::shared_ptr<TokenStore> tokens = m_tokens;

    // The query is split off so that it can be set separately from the path. TolerantMode keeps
    // its existing escapes: "%2F" does not turn into "%252F".
    const qsizetype question = path.indexOf(u'?');
    const QString query = question < 0 ? QString() : path.mid(question + 1);
    HTTPRequest request = ServiceCall::request(method, url(question < 0 ? path : path.left(question)), body);
    if (!query.isEmpty())
        request.url.setQuery(query, QUrl::TolerantMode);
    // Without a stored token this throws before anything is sent, so an unpaired device causes no
    // network traffic for an authorised call.
    if (authorised)
        request.headers.push_back({ "Authorization", "Bearer " + requireToken().toUtf8() });
    if (m_appVersion)
        request.headers.push_back({ appVersionHeader, m_appVersion->toUtf8() });

    const HTTPResponse response = co_await transport->send(std::move(request));
    if (response.status >= 200 && response.status <= 299)
        co_return response.body;
    // Only a 401 to a call that carried the token says something about that token. Pairing sends
    // none, so a 401 there ends as an ordinary refusal and leaves the store alone.
    if (response.status == 401 && authorised) {
        try {
            tokens->remove();
        } catch (...) {
            // The device counts as unpaired all the same.
        }
        throw BridgeError::notPaired();
    }
    throw ServiceCall::refusal(response);
}

QCoro::Task<PairedDevice> DeviceAPI::pair(QString code, QString name, DevicePlatform platform,
                                           std::optional<QString> nonce) const
{
    const std::shared_ptr<TokenStore> tokens = m_tokens;
    // A code that cannot be normalised fails as an HTTP 400 without a request being made, so
    // callers can treat a mistyped code like a refused one.
    const std::optional<QString> normalized = Pairing::normalize(code);
    if (!normalized)
        throw BridgeError::http(400, u"A pairing code has 8 letters and numbers, like 7KQ4-MZ2P."_s);
    JSONObject body { { u"code"_s, *normalized }, { u"name"_s, name }, { u"platform"_s, toWire(platform) } };
    insertIfPresent(body, u"nonce"_s, nonce);
    const QByteArray answer = co_await send(postMethod, u"/device/pair"_s, body, false);
    PairResponse response = pairingAnswer(answer);
    // Saving comes before the return, so the caller can make authorised calls as soon as pair
    // completes. If the save throws, the whole call fails and no device is returned.
    tokens->save(response.token);
    co_return std::move(response.device);
}

QCoro::Task<std::vector<Job>> DeviceAPI::jobs(std::optional<WakePath> via, std::optional<std::vector<JobKind>> kinds,
                                              bool untapped, std::optional<QString> only) const
{
    // The same request as in jobsToClaim but without defer_claim; the "claim" member of the answer
    // is not looked at.
    const QByteArray body = co_await send(getMethod, jobQuery(false, via, kinds, untapped, only), std::nullopt, true);
    const JSONValue answer = parsed(body);
    co_return JSONRecord(answer).required<std::vector<Job>>(u"jobs"_s);
}

QCoro::Task<DeviceAPI::JobList> DeviceAPI::jobsToClaim(std::optional<WakePath> via,
                                                       std::optional<std::vector<JobKind>> kinds, bool untapped,
                                                       std::optional<QString> only) const
{
    const QByteArray body = co_await send(getMethod, jobQuery(true, via, kinds, untapped, only), std::nullopt, true);
    const JSONValue answer = parsed(body);
    const JSONRecord record(answer);
    JobList list { record.required<std::vector<Job>>(u"jobs"_s), false };
    // Asking for deferral is not enough: the flag is true only if the answer says "deferred". A
    // missing member compares unequal and leaves it false.
    list.deferred = record.optional<QString>(u"claim"_s) == u"deferred"_s;
    co_return list;
}

QCoro::Task<DeviceAPI::ClaimOutcome> DeviceAPI::claim(QString jobId, std::optional<WakePath> via) const
{
    // Escaped or not, "." and ".." would be read as dot segments and claim another path.
    if (jobId == u"."_s || jobId == u".."_s)
        co_return ClaimOutcome::refused();
    QString path = u"/device/jobs/"_s + identifier(jobId) + u"/claim"_s;
    if (via)
        path += u"?via="_s + toWire(*via);
    // A readable 2xx answer gives claimed or refused, and a 409 gives refused. Everything else
    // ends as unreachable: no token, a failed transport, another status or an answer that cannot
    // be decoded. A BridgeError other than the 409 leaves its handler without returning and
    // reaches the last line.
    try {
        const QByteArray body = co_await send(postMethod, path, std::nullopt, true);
        const JSONValue answer = parsed(body);
        const JSONRecord record(answer);
        const bool claimed = record.required<bool>(u"claimed"_s);
        std::optional<Job> job = record.optional<Job>(u"job"_s);
        // All three conditions are needed, so a job with another id, or a claim without its job,
        // is never handed back as claimed.
        if (claimed && job && job->id == jobId)
            co_return ClaimOutcome::claimed(std::move(*job));
        co_return ClaimOutcome::refused();
    } catch (const BridgeError& error) {
        if (error.kind() == BridgeError::Kind::http && error.status() == 409)
            co_return ClaimOutcome::refused();
    } catch (...) {
        // Any other failure is no answer.
    }
    co_return ClaimOutcome::unreachable();
}

QCoro::Task<RelayStep> DeviceAPI::relayStep(QString jobId) const
{
    const QByteArray body = co_await send(getMethod, u"/device/relay-step?job="_s + identifier(jobId), std::nullopt, true);
    const JSONValue answer = parsed(body);
    // An answer without a step yields a default RelayStep, so the caller needs no separate case
    // for it.
    co_return JSONRecord(answer).optional<RelayStep>(u"step"_s).value_or(RelayStep {});
}

QCoro::Task<> DeviceAPI::registerActivity(std::optional<QString> token, bool sandbox) const
{
    // An absent token goes out as an empty text, so the member is there either way; registerPush
    // does the same.
    const JSONObject body { { u"token"_s, token.value_or(QString()) }, { u"environment"_s, environment(sandbox) } };
    try {
        // A 401 is swallowed here too, but send has by then tried to remove the token, so the lost
        // pairing shows at the next authorised call.
        co_await send(postMethod, u"/device/activity-token"_s, body, true);
    } catch (...) {
        // Never fails: nothing on this device depends on the service hearing it.
    }
}

QCoro::Task<> DeviceAPI::pushAck(QString jobId) const
{
    const JSONObject body { { u"job"_s, jobId } };
    try {
        co_await send(postMethod, u"/device/push-ack"_s, body, true);
    } catch (...) {
        // Never fails: nothing on this device depends on the service hearing it.
    }
}

QCoro::Task<> DeviceAPI::postResult(JobResult result) const
{
    // Absent members are left out of the body. Unlike in pushAck, a failure reaches the caller, so
    // an undelivered result does not go unnoticed.
    JSONObject body { { u"jobId"_s, result.jobId }, { u"ok"_s, result.ok } };
    insertIfPresent(body, u"result"_s, result.result);
    insertIfPresent(body, u"error"_s, result.error);
    insertIfPresent(body, u"code"_s, result.code);
    co_await send(postMethod, u"/device/result"_s, body, true);
}

QCoro::Task<std::vector<PendingApproval>> DeviceAPI::approvals() const
{
    const QByteArray answer = co_await send(getMethod, u"/device/approvals"_s, std::nullopt, true);
    const JSONValue value = parsed(answer);
    co_return JSONRecord(value).required<std::vector<PendingApproval>>(u"approvals"_s);
}

QCoro::Task<> DeviceAPI::decide(QString jobId, QString digest, ApprovalChoice decision) const
{
    const JSONObject body { { u"jobId"_s, jobId }, { u"digest"_s, digest }, { u"decision"_s, toWire(decision) } };
    co_await send(postMethod, u"/device/approve"_s, body, true);
}

QCoro::Task<RemoteJob> DeviceAPI::request(JobKind kind, JSONObject args, std::optional<QString> device, bool approved,
                                          double waitSeconds, bool quiet) const
{
    // The wait is sent in milliseconds, so a waitSeconds of 2.5 goes out as 2500.
    JSONObject body {
        { u"kind"_s, kind.rawValue },
        { u"args"_s, std::move(args) },
        { u"approved"_s, approved },
        { u"wait"_s, waitSeconds * 1000 },
    };
    // An empty device counts as none, and quiet is sent only when true, so a plain request carries
    // neither member.
    if (device && !device->isEmpty())
        body.insert_or_assign(u"device"_s, *device);
    if (quiet)
        body.insert_or_assign(u"quiet"_s, true);
    const QByteArray answer = co_await send(postMethod, u"/device/request"_s, body, true);
    const JSONValue value = parsed(answer);
    co_return JSONRecord(value).required<RemoteJob>(u"job"_s);
}

QCoro::Task<RemoteJob> DeviceAPI::requestResult(QString jobId) const
{
    const QByteArray answer = co_await send(getMethod, u"/device/request?job="_s + identifier(jobId), std::nullopt, true);
    const JSONValue value = parsed(answer);
    // Reads the same "job" member as request does, so callers can handle both answers alike.
    co_return JSONRecord(value).required<RemoteJob>(u"job"_s);
}

QCoro::Task<> DeviceAPI::setCanApprove(bool canApprove) const
{
    const JSONObject body { { u"canApprove"_s, canApprove } };
    co_await send(postMethod, u"/device/settings"_s, body, true);
}

QCoro::Task<bool> DeviceAPI::setHubMode(bool on) const
{
    const JSONObject body { { u"on"_s, on } };
    const QByteArray answer = co_await send(postMethod, u"/device/hub"_s, body, true);
    const JSONValue value = parsed(answer);
    // The result is the mode the service reports, not the one asked for, and an answer without
    // "hub" fails the call.
    co_return JSONRecord(value).required<bool>(u"hub"_s);
}

QCoro::Task<bool> DeviceAPI::setHubAlerts(std::optional<bool> on, std::optional<QString> timeZone) const
{
    // Either setting can be sent alone, since an absent one is left out of the body; the answer
    // must carry "on" even if only the time zone was sent.
    JSONObject body;
    insertIfPresent(body, u"on"_s, on);
    insertIfPresent(body, u"tz"_s, timeZone);
    const QByteArray answer = co_await send(postMethod, u"/device/hub-alerts"_s, body, true);
    const JSONValue value = parsed(answer);
    co_return JSONRecord(value).required<bool>(u"on"_s);
}

QCoro::Task<std::optional<AgentControlStatus>> DeviceAPI::agentControl() const
{
    // Declared outside the try so that decoding happens after it: only a 404 becomes nullopt,
    // while an unreadable answer still fails the call.
    QByteArray answer;
    try {
        answer = co_await send(getMethod, u"/device/agent-control"_s, std::nullopt, true);
    } catch (const BridgeError& error) {
        if (error.kind() == BridgeError::Kind::http && error.status() == 404)
            co_return std::nullopt;
        throw;
    }
    co_return AgentControlStatus::fromJSON(parsed(answer));
}

QCoro::Task<AgentControlStatus> DeviceAPI::setAgentControl(std::optional<bool> enabled,
                                                           std::optional<qint64> hourlyLimit) const
{
    // Only the settings given are sent, and the returned status is decoded from the service's
    // answer, not merged locally.
    JSONObject body;
    insertIfPresent(body, u"enabled"_s, enabled);
    if (hourlyLimit)
        body.insert_or_assign(u"hourly_limit"_s, JSONValue(*hourlyLimit));
    const QByteArray answer = co_await send(postMethod, u"/device/agent-control"_s, body, true);
    co_return AgentControlStatus::fromJSON(parsed(answer));
}

QCoro::Task<bool> DeviceAPI::registerPush(std::optional<QString> token, bool sandbox) const
{
    const JSONObject body { { u"token"_s, token.value_or(QString()) }, { u"environment"_s, environment(sandbox) } };
    try {
        const QByteArray answer = co_await send(postMethod, u"/device/push-token"_s, body, true);
        const JSONValue value = parsed(answer);
        const JSONRecord record(value);
        const std::optional<bool> push = record.optional<bool>(u"push"_s);
        const std::optional<bool> ready = record.optional<bool>(u"ready"_s);
        // Both members must be present and true, as an empty optional compares unequal to true.
        // Any failure, a missing token included, gives false as well.
        co_return push == true && ready == true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<DeviceList> DeviceAPI::devices() const
{
    const QByteArray answer = co_await send(getMethod, u"/device/devices"_s, std::nullopt, true);
    co_return DeviceList::fromJSON(parsed(answer));
}

QCoro::Task<> DeviceAPI::setApprover(QString deviceId, bool canApprove) const
{
    const JSONObject body { { u"deviceId"_s, deviceId }, { u"canApprove"_s, canApprove } };
    try {
        co_await send(postMethod, u"/device/approvers"_s, body, true);
    } catch (const BridgeError& error) {
        // A refusal is recognised by status 403 or, under another status, by its code; other
        // errors pass through unchanged.
        if (error.kind() == BridgeError::Kind::http && (error.status() == 403 || error.code() == u"not_an_approver"_s))
            throw BridgeError::notAnApprover();
        throw;
    }
}

QNetworkRequest DeviceAPI::socketRequest() const
{
    // Nothing is opened here, but the call throws when the device is not paired. The request holds
    // the token as stored at this moment, so after a new pairing it has to be built again.
    QUrl address = url(u"device/ws"_s);
    // The scheme as written: "http" alone means a plain link.
    address.setScheme(m_baseURL.scheme() == u"http"_s ? u"ws"_s : u"wss"_s);
    QNetworkRequest request(address);
    // The timeout is in milliseconds, which makes it one minute.
    request.setTransferTimeout(60000);
    request.setRawHeader("Authorization", "Bearer " + requireToken().toUtf8());
    if (m_appVersion)
        request.setRawHeader(appVersionHeader, m_appVersion->toUtf8());
    return request;
}

} // namespace tandrel
