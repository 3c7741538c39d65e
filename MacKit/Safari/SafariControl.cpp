#include "MacKit/Safari/SafariControl.h"

#include "MacKit/Actions/ActionError.h"
#include "MacKit/Safari/SafariResource.h"
#include "MacKit/Safari/SafariScripting.h"

#include <QRegularExpression>
#include <QUrl>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Web vaults of password managers, and the sign-in and recovery services of account providers: the
// host itself and every subdomain.
const std::array<QString, 19> passwordHosts {
    u"vault.bitwarden.com"_s,
    u"vault.bitwarden.eu"_s,
    u"my.1password.com"_s,
    u"my.1password.eu"_s,
    u"my.1password.ca"_s,
    u"passwords.google.com"_s,
    u"accounts.google.com"_s,
    u"lastpass.com"_s,
    u"app.dashlane.com"_s,
    u"keepersecurity.com"_s,
    u"app.nordpass.com"_s,
    u"account.apple.com"_s,
    u"appleid.apple.com"_s,
    u"iforgot.apple.com"_s,
    u"login.microsoftonline.com"_s,
    u"login.live.com"_s,
    u"account.live.com"_s,
    u"account.microsoft.com"_s,
    u"login.yahoo.com"_s,
};

struct SecurityPage {
    QString host; // exactly this host, no subdomains
    QString path; // this path and everything below it
};

// Account-security, sign-in option and recovery pages on hosts the agent may otherwise use.
const std::array<SecurityPage, 6> securityPages { {
    { u"github.com"_s, u"/settings/security"_s },
    { u"github.com"_s, u"/settings/two_factor_authentication"_s },
    { u"myaccount.google.com"_s, u"/security"_s },
    { u"myaccount.google.com"_s, u"/signinoptions"_s },
    { u"www.amazon.com"_s, u"/ax/account/manage"_s },
    { u"www.dropbox.com"_s, u"/account/security"_s },
} };

const QString notAWebPage = u"That tab isn't showing a web page (only https:// and http:// pages can be used)."_s;

bool isOrUnder(const QString& host, const QString& entry)
{
    return !entry.isEmpty() && (host == entry || host.endsWith(u'.' + entry));
}

// Qt's tolerant parser takes "\" for part of the user name where browsers end the host there.
bool hasBackslashBeforeQuery(const QString& url)
{
    const qsizetype end = url.indexOf(QRegularExpression(u"[?#]"_s));
    return url.left(end < 0 ? url.size() : end).contains(u'\\');
}

// Some providers put an account number first: "/u/3/security" is "/security".
QString withoutAccountSegment(const QString& path)
{
    static const QRegularExpression accountSegment(u"^/u/[0-9]+(?=/|$)"_s);
    QString stripped = path;
    stripped.remove(accountSegment);
    return stripped.isEmpty() ? u"/"_s : stripped;
}

} // namespace

const QStringList SafariControl::ownServiceHosts { u"tandrel.app"_s, u"api.tandrel.cloud"_s, u"connect.tandrel.cloud"_s };

SafariControl::SafariControl(std::shared_ptr<SafariScripting> scripting, QStringList ownHosts)
    : m_scripting(std::move(scripting))
{
    for (const QString& host : ownHosts)
        m_ownHosts << host.toLower();
}

std::optional<QString> SafariControl::origin(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || hasBackslashBeforeQuery(url))
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != u"https"_s && scheme != u"http"_s)
        return std::nullopt;
    const QString host = parsed.host().toLower();
    if (host.isEmpty() || host.endsWith(u'.'))
        return std::nullopt;
    const int port = parsed.port();
    const bool defaultPort = port < 0 || (scheme == u"https"_s && port == 443) || (scheme == u"http"_s && port == 80);
    return scheme + u"://"_s + host + (defaultPort ? QString() : u':' + QString::number(port));
}

std::optional<QString> SafariControl::host(const QString& url)
{
    if (!origin(url))
        return std::nullopt;
    return QUrl(url).host().toLower();
}

std::optional<QString> SafariControl::refusal(const QString& url, const QStringList& ownHosts)
{
    const std::optional<QString> h = host(url);
    if (!h)
        return notAWebPage;
    for (const QStringList* list : { &ownServiceHosts, &ownHosts })
        for (const QString& entry : *list)
            if (isOrUnder(*h, entry.toLower()))
                return *h + u" is this app's own service, where your AI agent's access is granted and taken away, so your AI agent never reads or acts on it."_s;
    for (const QString& entry : passwordHosts)
        if (isOrUnder(*h, entry))
            return *h + u" holds passwords or account security, so your AI agent never reads or acts on it."_s;
    const QString path = withoutAccountSegment(QUrl(url).path(QUrl::FullyEncoded).toLower());
    for (const SecurityPage& page : securityPages)
        if (*h == page.host && (path == page.path || path.startsWith(page.path + u'/')))
            return u"That page holds your account security settings, so your AI agent never reads or acts on it."_s;
    return std::nullopt;
}

QCoro::Task<JSONObject> SafariControl::runOp(QStringList args) const
{
    const QString output = co_await m_scripting->runJXA(bridgeProgram(), std::move(args));
    const QString unreadable = u"Safari gave an answer Tandrel couldn't read."_s;
    JSONValue answer;
    try {
        answer = JSONValue::parse(output.trimmed());
    } catch (const DecodingError&) {
        throw ActionError(unreadable);
    }
    const JSONObject* object = answer.object();
    if (!object)
        throw ActionError(unreadable);
    if (const auto error = object->find(u"error"_s); error != object->end() && error->second.isString())
        throw ActionError(*error->second.string());
    co_return *object;
}

const QString& SafariControl::bridgeProgram()
{
    static const QString program = safariResource(u"SafariBridge.js"_s);
    return program;
}

} // namespace tandrel
