/*
 * Trades a helper's nonce for a pair code in one HTTP POST and wraps that code in a link.
 * requestCode builds the whole request first, so a bad nonce or a missing token throws before the
 * transport is used. It then sends, decodes the body and lets the status decide whether that body
 * is read as a code or as an error. The body carries the hash alone; the nonce itself stays with
 * the caller.
 */
#include "HomeHelperKit/HelperHandoff.h"

#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/Pairing.h"
#include "HomeHelperKit/HelperLink.h"
#include "HomeHelperKit/HelperNonce.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel::HelperHandoff {

namespace {

// The service's answer {"code"} or {"error"}; none when the body is not such an object.
struct Answer {
    std::optional<QString> code;
    std::optional<QString> error;
};

// A missing key leaves its field empty, so {} still gives an Answer. A key whose value is not a
// string voids the whole answer: {"code":"X","error":5} gives none, not the code.
std::optional<Answer> decode(const QByteArray& body)
{
    try {
        const JSONValue value = JSONValue::parse(body);
        const JSONObject* object = value.object();
        if (!object)
            return std::nullopt;
        Answer answer;
        for (auto [key, field] : { std::pair { u"code"_s, &answer.code }, std::pair { u"error"_s, &answer.error } }) {
            const auto found = object->find(key);
            if (found == object->end())
                continue;
            if (!found->second.string())
                return std::nullopt;
            *field = *found->second.string();
        }
        return answer;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Built outside the coroutine, where GCC 12 refuses the braced header pairs.
HTTPRequest pairCodeRequest(const DeviceAPI& api, const QString& nonce)
{
    // Checked ahead of the token, so a bad nonce is reported as malformed even on a Mac that is
    // not paired.
    if (!HelperNonce::isValid(nonce))
        throw BridgeError::malformed(u"nonce"_s);
    HTTPRequest request;
    request.url = api.url(u"device/pair-code"_s);
    request.method = "POST";
    request.headers.push_back({ "Accept", "application/json" });
    request.headers.push_back({ "Content-Type", "application/json" });
    // Written out rather than encoded: the hash is 64 hexadecimal digits, so the body is always 80 bytes.
    request.body = "{\"nonceHash\":\"" + HelperNonce::hash(nonce).toLatin1() + "\"}";
    const std::optional<QString> token = api.tokens()->load();
    if (!token || token->isEmpty())
        throw BridgeError::notPaired();
    request.headers.push_back({ "Authorization", "Bearer " + token->toUtf8() });
    if (api.appVersion())
        request.headers.push_back({ DeviceAPI::appVersionHeader, api.appVersion()->toUtf8() });
    return request;
}

} // namespace

QCoro::Task<QString> requestCode(DeviceAPI api, QString nonce)
{
    HTTPRequest request = pairCodeRequest(api, nonce);
    // Held in this frame so that the transport lives until the suspended send has finished.
    const std::shared_ptr<HTTPTransport> transport = api.transport();
    QCoro::Task<HTTPResponse> sending = transport->send(std::move(request));
    const HTTPResponse response = co_await std::move(sending);
    const std::optional<Answer> answer = decode(response.body);
    // Tested before the body is used, so an error text sent along with a 401 is dropped.
    if (response.status == 401)
        throw BridgeError::notPaired();
    if (response.status >= 200 && response.status <= 299) {
        // Success needs a code that normalises. A 200 carrying only {"error":"x"} ends as
        // malformed "pair-code", and its text is not passed on.
        if (answer && answer->code) {
            if (const auto code = Pairing::normalize(*answer->code))
                co_return *code;
        }
        throw BridgeError::malformed(u"pair-code"_s);
    }
    if (answer && answer->error)
        throw BridgeError::http(response.status, *answer->error);
    // Reached when the body gave no error text: a 503 with an HTML page becomes "The server
    // answered 503."
    throw BridgeError::http(response.status, u"The server answered "_s + QString::number(response.status) + u'.');
}

QUrl pairLink(const QString& code)
{
    return HelperLink::pair(code).url();
}

} // namespace tandrel::HelperHandoff
