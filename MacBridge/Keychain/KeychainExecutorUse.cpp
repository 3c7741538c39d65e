// Using a saved password in one HTTPS request to its own website.
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Keychain/HTTPSending.h"
#include "MacBridge/Keychain/KeychainAudit.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "MacBridge/Keychain/KeychainStore.h"
#include "MacBridge/Keychain/KeychainTexts.h"
#include "MacKit/Safari/PasswordForms.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// A request must hold this mark exactly once, counted over its header values and body. The account
// mark is optional and may be repeated.
const QString secretMark = u"{{secret}}"_s;
const QString accountMark = u"{{account}}"_s;
// Counted in bytes of the undecoded body. keptBody() and redactedAnswer() both build on this
// number and must keep agreeing on it, or the bytes kept past the cut would not line up with the
// text shown.
constexpr qsizetype maxShownBody = 200000;
constexpr qsizetype maxShownHeader = 2000;

using KeychainTexts::failure;
using KeychainTexts::quoted;

// An HTTP token: what a method or a header name may be, so that neither can end the line it is on.
bool isToken(const QString& text)
{
    // Braces, colons, blanks and control characters are absent from this set. A header name
    // holding "{{secret}}" is therefore refused as invalid, which is why request() need count
    // marks only in header values and the body.
    static const QString symbols = u"!#$%&'*+-.^_`|~"_s;
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges are spelled out to stay within ASCII; QChar's own letter test would also
        // accept letters such as "é".
        const bool alphanumeric = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!alphanumeric && !symbols.contains(c))
            return false;
    }
    return true;
}

bool breaksALine(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// The agent's text with the password and the account put in where it marks them, in one pass: what
// goes in is never searched again, so a password holding "{{account}}" stays as it is, and an account
// holding "{{secret}}" never brings the password in.
QString withValuesPutIn(const QString& text, const QString& secret, const QString& account)
{
    // The marks are escaped because braces have a meaning of their own in a pattern.
    static const QRegularExpression marks(QRegularExpression::escape(secretMark) + u'|' + QRegularExpression::escape(accountMark));
    QString filled;
    qsizetype from = 0;
    // With account "ann" and password "x1", "u={{account}}&p={{secret}}" gives "u=" and "ann" for
    // the match at 2 to 13, then "&p=" and "x1" for the match at 16 to 26, so "u=ann&p=x1".
    for (const QRegularExpressionMatch& mark : marks.globalMatch(text)) {
        filled += QStringView(text).sliced(from, mark.capturedStart() - from);
        filled += mark.captured() == secretMark ? secret : account;
        from = mark.capturedEnd();
    }
    // Adds what follows the last mark; a text without marks is returned whole from here, as `from`
    // is still 0.
    filled += QStringView(text).sliced(from);
    return filled;
}

// The scheme exactly as the agent wrote it: Qt's parser lower-cases it.
QString writtenScheme(const QString& url)
{
    // An address without a colon yields an empty scheme, which fails the comparison with "https".
    // So does "HTTPS", because the case is kept.
    const qsizetype colon = url.indexOf(u':');
    return colon < 0 ? QString() : url.left(colon);
}

} // namespace

// Entries must be lower case, since names are lowered before the lookup. These headers decide
// which site is addressed, how the message is framed and how the connection is handled, so they
// are not left to the agent.
const QStringList KeychainExecutor::refusedRequestHeaders { u"host"_s, u"connection"_s, u"content-length"_s,
    u"transfer-encoding"_s, u"expect"_s, u"te"_s, u"upgrade"_s, u"keep-alive"_s, u"trailer"_s };

const QStringList KeychainExecutor::shownResponseHeaders { u"content-type"_s, u"location"_s, u"www-authenticate"_s,
    u"retry-after"_s, u"date"_s };

KeychainExecutor::Request KeychainExecutor::request(const Args& args, const KeychainItemID& item)
{
    const auto found = args.raw().find(u"request"_s);
    // A missing "request", or one that isn't an object, becomes an empty object and is then
    // refused for lacking an https address.
    const JSONObject object = found != args.raw().end() && found->second.isObject() ? *found->second.object() : JSONObject {};
    const auto member = [&](const QString& key) -> const JSONValue* {
        const auto value = object.find(key);
        return value == object.end() ? nullptr : &value->second;
    };
    // A member of another type counts as absent: a numeric "method" falls back to GET, and an
    // object given as "body" means no body.
    const auto text = [&](const QString& key) -> std::optional<QString> {
        const JSONValue* value = member(key);
        return value && value->isString() ? std::optional(*value->string()) : std::nullopt;
    };

    const QString written = text(u"url"_s).value_or(QString());
    const QUrl url(written);
    if (!url.isValid() || writtenScheme(written) != u"https" || url.host().isEmpty())
        throw failure(u"\"request.url\" must be an https address."_s);
    if (!url.userInfo().isEmpty() || written.contains(secretMark))
        throw failure(u"Keep the password out of the address."_s);
    const std::optional<QString> domain = item.domain();
    if (!domain)
        throw failure(quoted(item.service) + u" isn't a website, so its password can't be sent anywhere. Save it with the website name to use it."_s);
    const QString host = url.host().toLower();
    // Other subdomains are refused: an item for "example.com" can't be sent to "api.example.com".
    if (host != *domain && host != u"www."_s + *domain)
        throw failure(u"This password belongs to "_s + *domain + u" and can only be sent to that exact address, not to "_s + host + u'.');

    const std::map<QString, QString> headers = stringHeaders(member(u"headers"_s));
    for (const auto& [name, value] : headers) {
        // Trimming and lowering apply to this lookup only, so " Host" is recognised as "host". The
        // token check below sees the name as written and refuses any blank in it.
        const QString plain = KeychainAudit::withoutBlanks(name).toLower();
        if (refusedRequestHeaders.contains(plain) || plain.startsWith(u"proxy-"_s))
            throw failure(u"The header "_s + quoted(name) + u" can't be set in this request."_s);
        if (!isToken(name))
            throw failure(u"The header name "_s + quoted(name) + u" isn't valid."_s);
        // The account goes into the value as it is: it must not end the header's line either.
        if (breaksALine(value) || breaksALine(QString(value).replace(accountMark, item.account)))
            throw failure(u"The header "_s + quoted(name) + u" holds a line break or a NUL character, so it can't be sent."_s);
    }
    const QString method = text(u"method"_s).value_or(u"GET"_s);
    if (!isToken(method))
        throw failure(u"\"request.method\" must be an HTTP method such as GET or POST."_s);

    const std::optional<QString> body = text(u"body"_s);
    // The marks are added up across all places: one in an "Authorization" value and one in the
    // body make 2, which is refused.
    qsizetype marks = body ? body->count(secretMark) : 0;
    for (const auto& [name, value] : headers)
        marks += value.count(secretMark);
    if (marks == 0)
        throw failure(u"Put {{secret}} in a header or the body where the password goes."_s);
    if (marks > 1)
        throw failure(u"Use {{secret}} exactly once in the request."_s);
    return Request { url, method, headers, body };
}

HTTPRequest KeychainExecutor::urlRequest(const Request& request, const QByteArray& secret, const QString& account)
{
    const std::optional<QString> password = utf8Text(secret);
    if (!password)
        throw failure(u"That saved item isn't a text password, so it can't be filled in."_s);
    // Only now is the password known, so request() could not test it for line breaks as it did the
    // account. The test covers headers alone, because a line break in a body is ordinary content
    // and cannot start a new header.
    const bool inAHeader = std::any_of(request.headers.begin(), request.headers.end(),
        [](const auto& header) { return header.second.contains(secretMark); });
    if (inAHeader && (password->contains(u'\r') || password->contains(u'\n')))
        throw failure(u"That password has a line break, so it can't go in a header. Put {{secret}} in the body."_s);
    if (inAHeader && password->contains(QChar(0)))
        throw failure(u"That password holds a NUL character, so it can't go in a header. Put {{secret}} in the body."_s);

    // The map's keys keep the agent's spelling, so the name is compared in lower case. Without
    // such a header the type stays empty.
    QString contentType;
    for (const auto& [name, value] : request.headers) {
        if (name.toLower() == u"content-type") {
            contentType = value.toLower();
            break;
        }
    }
    HTTPRequest http;
    http.url = request.url;
    http.method = request.method.toUtf8();
    http.timeout = std::chrono::seconds(30);
    for (const auto& [name, value] : request.headers)
        http.headers.emplace_back(name.toUtf8(), withValuesPutIn(value, *password, account).toUtf8());
    // The two values are encoded for the body's content type before they go in; the agent's own
    // text around them is left as written. Header values above receive them unencoded.
    if (request.body)
        http.body = withValuesPutIn(*request.body, bodyEncoded(*password, contentType), bodyEncoded(account, contentType)).toUtf8();
    return http;
}

// If the longest match were 40 bytes, 200040 bytes would be kept: a password starting on the last
// shown byte is then still there in full to be recognised.
qint64 KeychainExecutor::keptBody(const PasswordMatcher& password)
{
    return maxShownBody + password.longestMatchBytes();
}

JSONValue KeychainExecutor::redactedAnswer(int status, const std::map<QString, QString>& headers, const QByteArray& body,
    qint64 length, const PasswordMatcher& password)
{
    JSONObject shown;
    for (const auto& [name, value] : headers) {
        const QString lower = name.toLower();
        if (shownResponseHeaders.contains(lower)) {
            // The matcher is given the whole value along with the length to show, so a password
            // crossing the cut can still be recognised.
            shown[lower] = password.cleanedPrefix(value, PerceivedText::prefix(value, maxShownHeader).size());
        } else if (lower == u"set-cookie") {
            // Names only: a cookie's value may be a session as good as the password.
            QStringList names;
            for (const QString& cookie : value.split(u',', Qt::SkipEmptyParts)) {
                // For "sid=abc; Path=/" the first part is "sid", and the rest is dropped.
                const QStringList parts = cookie.split(u'=', Qt::SkipEmptyParts);
                if (!parts.isEmpty())
                    names << KeychainAudit::withoutBlanks(parts.first());
            }
            // The names are cleaned as well, since a site could echo the password in one.
            shown[u"set-cookie-names"_s] = password.cleaned(names.join(u", "_s));
        }
    }
    // Whether the body is text is judged on what is shown; a cut inside a character leaves no valid
    // text, and is shown as not text. The bytes kept past the cut, read leniently, only let a password
    // that the cut splits be seen whole.
    const std::optional<QString> text = utf8Text(body.left(maxShownBody));
    // For a body within the limit, the part past the cut is empty and the whole text is cleaned.
    const QString cleaned = text ? password.cleanedPrefix(*text + QString::fromUtf8(body.mid(maxShownBody)), text->size()) : QString();
    // `length` is that of the full body, not of the kept start: 200000 bytes are not truncated,
    // 200001 are.
    return JSONObject { { u"status"_s, status }, { u"headers"_s, std::move(shown) },
        { u"body"_s, text ? cleaned : u"[%1 bytes, not text]"_s.arg(length) },
        { u"truncated"_s, length > maxShownBody },
        { u"note"_s, u"The password was filled in on the user's Mac and taken out of this answer."_s } };
}

QCoro::Task<JSONValue> KeychainExecutor::use(Args args)
{
    const KeychainItemID item = this->item(args);
    // The request is checked before the keychain is read, so one that is refused never causes the
    // password to be fetched.
    const Request checked = request(args, item);
    const QByteArray secret = m_parts.store->secret(item);
    HTTPRequest http = urlRequest(checked, secret, item.account);
    // Built from the same bytes that are sent, and needed twice: for how much of the answer to
    // keep, then for cleaning it.
    const PasswordMatcher password(secret);
    QCoro::Task<HTTPSending::Answer> sending = m_parts.sender->send(std::move(http), keptBody(password));
    const HTTPSending::Answer answer = co_await std::move(sending);
    const QString host = checked.url.host().isEmpty() ? u"?"_s : checked.url.host();
    // The entry holds the service, the host and the status; the path, headers and body are left
    // out, as they may carry private data.
    QCoro::Task<void> logging = m_parts.log->log(u"Used the keychain password for "_s + quoted(item.service) + u" to reach "_s + host
        + u": HTTP "_s + QString::number(answer.status));
    co_await std::move(logging);
    co_return redactedAnswer(answer.status, answer.headers, answer.body, answer.length, password);
}

} // namespace tandrel
