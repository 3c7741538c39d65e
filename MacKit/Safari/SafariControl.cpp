#include "MacKit/Safari/SafariControl.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/AppControl/UIGuard.h"
#include "MacKit/Safari/PasswordForms.h"
#include "MacKit/Safari/SafariResource.h"
#include "MacKit/Safari/SafariScripting.h"
#include "MacKit/SafariAutoFill/AXSafariSheets.h"

#include <QDateTime>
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

const QString pageUnreadable = u"The page gave an answer Tandrel couldn't read."_s;

const QString scriptRunning = u"Your AI agent's script is running in Safari right now, so nothing is filled. Ask again in a moment."_s;

const QString justFilled = u"A saved password was just filled into this tab, so no script from your AI agent runs on it until it loads another page. Ask the user to sign in, or use another tab."_s;

// What a page reports, with every password of a fill mark taken out; the identifiers that tie a
// reading to the page stay as they are.
JSONValue cleaned(const JSONValue& value, const FilledTabs& filled)
{
    if (const QString* text = value.string())
        return filled.cleaned(*text);
    if (const JSONArray* array = value.array()) {
        JSONArray items;
        for (const JSONValue& item : *array)
            items.push_back(cleaned(item, filled));
        return items;
    }
    if (const JSONObject* object = value.object()) {
        JSONObject members;
        for (const auto& [key, member] : *object)
            members.emplace(key, key == u"keys"_s || key == u"snapshot"_s ? member : cleaned(member, filled));
        return members;
    }
    return value;
}

std::optional<QString> cleaned(const std::optional<QString>& text, const FilledTabs& filled)
{
    return text ? std::optional(filled.cleaned(*text)) : std::nullopt;
}

// A declaration that marks the document it runs in as filled (see FilledTabs).
QString declaration(const QString& binding)
{
    return u"const "_s + binding + u" = true;\n"_s;
}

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

// The path as a server reads it: unreserved characters written as escapes ("%2E", "%7e") decoded
// and the dot segments removed, so "/settings/x/../security" is "/settings/security".
QString normalisedPath(const QString& encoded)
{
    QString decoded;
    decoded.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == u'%' && i + 2 < encoded.size()) {
            bool ok = false;
            const int byte = encoded.mid(i + 1, 2).toInt(&ok, 16);
            const QChar c(byte);
            if (ok && (c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u'_' || c == u'~') && byte < 0x80) {
                decoded += c;
                i += 2;
                continue;
            }
        }
        decoded += encoded[i];
    }
    // Removing dot segments, segment by segment.
    QStringList kept;
    const QStringList segments = decoded.split(u'/');
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        const bool last = i == segments.size() - 1;
        if (segment == u"."_s || segment == u".."_s) {
            if (segment == u".."_s && !kept.isEmpty())
                kept.removeLast();
            if (last)
                kept << QString();
            continue;
        }
        kept << segment;
    }
    return decoded.startsWith(u'/') || !kept.isEmpty() ? u'/' + kept.join(u'/') : decoded;
}

// Some providers put an account number first: "/u/3/security" is "/security".
QString withoutAccountSegment(const QString& path)
{
    static const QRegularExpression accountSegment(u"^/u/[0-9]+(?=/|$)"_s);
    QString stripped = path;
    stripped.remove(accountSegment);
    return stripped.isEmpty() ? u"/"_s : stripped;
}

// A JSON object, or none for anything else (a bare value, an array, text that is not JSON).
std::optional<JSONObject> parseObject(const QString& text)
{
    try {
        const JSONValue value = JSONValue::parse(text);
        if (const JSONObject* object = value.object())
            return *object;
    } catch (const DecodingError&) {
    }
    return std::nullopt;
}

QString stringOr(const JSONObject& object, const QString& key, const QString& fallback)
{
    const auto found = object.find(key);
    return found != object.end() && found->second.isString() ? *found->second.string() : fallback;
}

bool boolOr(const JSONObject& object, const QString& key, bool fallback)
{
    const auto found = object.find(key);
    return found != object.end() ? found->second.boolValue().value_or(fallback) : fallback;
}

JSONValue valueOr(const JSONObject& object, const QString& key, JSONValue fallback)
{
    const auto found = object.find(key);
    return found != object.end() ? found->second : fallback;
}

// A list of texts, or an empty list when the value is missing or holds anything else.
QStringList textList(const JSONObject& object, const QString& key)
{
    const auto found = object.find(key);
    const JSONArray* array = found != object.end() ? found->second.array() : nullptr;
    if (!array)
        return {};
    QStringList texts;
    for (const JSONValue& item : *array) {
        if (!item.isString())
            return {};
        texts << *item.string();
    }
    return texts;
}

QString decimal(const std::optional<qint64>& number)
{
    return number ? QString::number(*number) : QString();
}

const QString hidden = u"[password]"_s;

QString withSeparatorsEscaped(QString text)
{
    return text.replace(QChar(0x2028), u"\\u2028"_s).replace(QChar(0x2029), u"\\u2029"_s);
}

// Every form under which the password can stand in an error of the fill: those of a web answer, the
// two JSON escapes it takes on its way into the page (the call's expression inside the runner's),
// and always the password itself, however short.
QStringList fillForms(const QByteArray& secret, const QString& password)
{
    const QString once = withSeparatorsEscaped(bodyEncoded(password, u"json"_s));
    const QString twice = withSeparatorsEscaped(bodyEncoded(once, u"json"_s));
    QStringList forms = passwordForms(secret) << once << twice << password;
    forms.removeDuplicates();
    std::stable_sort(forms.begin(), forms.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return forms;
}

// A short form ignoring case would take common letters out of the sentence.
QString scrubbed(const QString& message, const QStringList& forms)
{
    QString text = message;
    for (const QString& form : forms) {
        if (PerceivedText::count(form) <= 3)
            text.replace(form, hidden);
        else
            text = withoutFormIgnoringCase(text, form);
    }
    return text;
}

} // namespace

const QStringList SafariControl::ownServiceHosts { u"tandrel.app"_s, u"api.tandrel.cloud"_s, u"connect.tandrel.cloud"_s };

SafariControl::SafariControl(std::shared_ptr<SafariScripting> scripting, QStringList ownHosts, Clock now,
    std::shared_ptr<SafariSheetPressing> sheets, Sleep pause, std::shared_ptr<ScriptedOrigins> scripted)
    : m_now(now)
    , m_scripting(std::move(scripting))
    , m_sheets(std::move(sheets))
    , m_pause(pause ? std::move(pause) : Sleep(&AXSafariSheets::realSleep))
    , m_snapshots(now)
    , m_scripted(scripted ? std::move(scripted) : std::make_shared<ScriptedOrigins>())
{
    for (const QString& host : ownHosts)
        m_ownHosts << host.toLower();
}

double SafariControl::systemClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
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
    const QString path = withoutAccountSegment(normalisedPath(QUrl(url).path(QUrl::FullyEncoded)).toLower());
    for (const SecurityPage& page : securityPages)
        if (*h == page.host && (path == page.path || path.startsWith(page.path + u'/')))
            return u"That page holds your account security settings, so your AI agent never reads or acts on it."_s;
    return std::nullopt;
}

std::optional<QString> SafariControl::scriptRefusal(const QString& url)
{
    // A script on such a host can fetch its security pages with a same-origin request.
    const std::optional<QString> h = host(url);
    for (const SecurityPage& page : securityPages)
        if (h == page.host)
            return *h + u" also serves account security pages, so no script from your AI agent runs on it. Read the page instead."_s;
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

QCoro::Task<SafariControl::InTab> SafariControl::runInTab(qint64 window, qint64 tab, std::optional<QString> expectOrigin,
    QString code)
{
    QStringList args { u"js"_s, QString::number(window), QString::number(tab), expectOrigin.value_or(QString()), code };
    const JSONObject answer = co_await runOp(std::move(args));
    InTab result { stringOr(answer, u"url"_s, QString()), stringOr(answer, u"result"_s, u"null"_s) };
    // The code has run by now; what it found on a refused page is dropped.
    if (const std::optional<QString> refused = refusal(result.url))
        throw ActionError(*refused);
    co_return result;
}

QCoro::Task<SafariControl::PageAnswer> SafariControl::pageOp(qint64 window, qint64 tab, std::optional<QString> origin,
    QString op, SafariPage::Arguments args, QString prelude)
{
    if (origin)
        args[u"origin"_s] = *origin;
    QString code = prelude + SafariPage::call(op, args);
    const InTab ran = co_await runInTab(window, tab, origin, std::move(code));
    std::optional<JSONObject> answer = parseObject(ran.value);
    if (!answer)
        throw ActionError(pageUnreadable);
    if (const auto error = answer->find(u"error"_s); error != answer->end() && error->second.isString())
        throw ActionError(*error->second.string());
    co_return PageAnswer { ran.url, std::move(*answer) };
}

QCoro::Task<QString> SafariControl::tabURL(qint64 window, qint64 tab)
{
    QStringList args { u"url"_s, QString::number(window), QString::number(tab) };
    const JSONObject answer = co_await runOp(std::move(args));
    co_return stringOr(answer, u"url"_s, QString());
}

QCoro::Task<std::vector<SafariTab>> SafariControl::listTabs()
{
    QStringList args { u"tabs"_s };
    const JSONObject answer = co_await runOp(std::move(args));
    co_return decodeJSON<std::vector<SafariTab>>(valueOr(answer, u"tabs"_s, JSONArray {}));
}

QCoro::Task<SafariTabList> SafariControl::tabs()
{
    QCoro::Task<std::vector<SafariTab>> listing = listTabs();
    SafariTabList list;
    list.tabs = co_await std::move(listing);
    // A filled page's own code can copy the password into its title or its address.
    for (SafariTab& tab : list.tabs) {
        tab.url = cleaned(tab.url, m_filled);
        tab.title = cleaned(tab.title, m_filled);
    }
    co_return list;
}

QCoro::Task<bool> SafariControl::siteHoldsFill(QString origin)
{
    const QStringList marks = m_filled.bindings(origin);
    if (marks.isEmpty())
        co_return false;
    QStringList present;
    try {
        QCoro::Task<std::vector<SafariTab>> listing = listTabs();
        for (const SafariTab& tab : co_await std::move(listing)) {
            if (!tab.url || SafariControl::origin(*tab.url) != origin)
                continue;
            QCoro::Task<InTab> asking = runInTab(tab.window, tab.tab, origin, FilledTabs::presence(marks));
            const QString found = (co_await std::move(asking)).value;
            for (qsizetype i = 0; i < marks.size(); ++i)
                if (i >= found.size() || found[i] != u'0')
                    present << marks[i];
        }
    } catch (const std::exception&) {
        // A tab that could not be asked may still hold the document.
        co_return true;
    }
    QStringList gone = marks;
    gone.removeIf([&](const QString& binding) { return present.contains(binding); });
    m_filled.drop(gone);
    co_return !present.isEmpty();
}

QCoro::Task<SafariOpened> SafariControl::open(QString url, std::optional<qint64> window, std::optional<qint64> tab)
{
    if (!origin(url))
        throw ActionError(u"Only https:// and http:// addresses can be opened."_s);
    if (const std::optional<QString> refused = refusal(url))
        throw ActionError(*refused);
    QStringList args { u"open"_s, url, decimal(window), decimal(tab) };
    const JSONObject answer = co_await runOp(std::move(args));
    co_return SafariOpened::fromJSON(answer);
}

QCoro::Task<SafariPageSnapshot> SafariControl::read(qint64 window, qint64 tab)
{
    const QString address = co_await tabURL(window, tab);
    if (const std::optional<QString> refused = refusal(address))
        throw ActionError(*refused);
    const PageAnswer page = co_await pageOp(window, tab, origin(address), u"read"_s, {});
    // The page's own code may have copied a filled password anywhere it shows.
    const JSONObject answer = *cleaned(page.answer, m_filled).object();
    const auto snapshot = answer.find(u"snapshot"_s);
    if (snapshot == answer.end() || !snapshot->second.isString())
        throw ActionError(pageUnreadable);

    SafariPageSnapshot reading;
    reading.snapshot = *snapshot->second.string();
    reading.window = window;
    reading.tab = tab;
    reading.url = stringOr(answer, u"url"_s, m_filled.cleaned(page.url));
    reading.title = stringOr(answer, u"title"_s, QString());
    reading.text = stringOr(answer, u"text"_s, QString());
    reading.textTruncated = boolOr(answer, u"textTruncated"_s, false);
    reading.truncated = boolOr(answer, u"truncated"_s, false);
    reading.elements = decodeJSON<std::vector<SafariElement>>(valueOr(answer, u"elements"_s, JSONArray {}));

    const QStringList keys = textList(answer, u"keys"_s);

    // The page's own code can alter the answer; a reference listed twice cannot be told apart.
    SafariSnapshotStore::Entry entry { reading.snapshot, window, tab, origin(reading.url).value_or(QString()), reading.url,
        {}, {}, m_now() };
    qsizetype referenced = 0;
    for (const SafariElement& element : reading.elements) {
        if (!element.ref)
            continue;
        if (!entry.elements.emplace(*element.ref, element).second)
            throw ActionError(pageUnreadable);
        if (referenced < keys.size())
            entry.keys.emplace(*element.ref, keys[referenced]);
        ++referenced;
    }
    m_snapshots.put(std::move(entry));
    co_return reading;
}

QCoro::Task<SafariElement> SafariControl::inspect(qint64 window, qint64 tab, QString snapshot, QString ref)
{
    const SafariSnapshotStore::Entry entry = m_snapshots.entry(snapshot, window, tab);
    SafariPage::Arguments args { { u"snapshot"_s, snapshot }, { u"ref"_s, ref } };
    const PageAnswer page = co_await pageOp(window, tab, entry.origin, u"inspect"_s, std::move(args));
    co_return SafariElement::fromJSON(cleaned(valueOr(page.answer, u"element"_s, JSONObject {}), m_filled));
}

QCoro::Task<SafariActResult> SafariControl::act(qint64 window, qint64 tab, QString snapshot, QString ref,
    SafariAction action, std::optional<QString> text)
{
    const SafariSnapshotStore::Entry entry = m_snapshots.entry(snapshot, window, tab);
    const auto element = entry.elements.find(ref);
    const auto key = entry.keys.find(ref);
    if (element == entry.elements.end() || key == entry.keys.end())
        throw ActionError(u"There is no element "_s + quotedInput(ref) + u" in that snapshot. Read the page again."_s);
    if (element->second.secret == true && (action == SafariAction::fill || action == SafariAction::select))
        throw ActionError(u"Password, card and one-time-code fields are never filled by your AI agent."_s);

    SafariPage::Arguments args { { u"snapshot"_s, snapshot }, { u"ref"_s, ref }, { u"action"_s, toWire(action) },
        { u"expect"_s, key->second } };
    if (text)
        args[u"text"_s] = *text;
    const PageAnswer page = co_await pageOp(window, tab, entry.origin, u"act"_s, std::move(args));
    SafariActResult result;
    result.ref = ref;
    result.action = toWire(action);
    if (const auto url = page.answer.find(u"url"_s); url != page.answer.end() && url->second.isString())
        result.url = m_filled.cleaned(*url->second.string());
    co_return result;
}

QCoro::Task<SafariEvalResult> SafariControl::eval(qint64 window, qint64 tab, QString script,
    std::optional<QString> expectOrigin)
{
    const FilledTabs::Section running = m_filled.enterScript();
    if (!running)
        throw ActionError(u"A saved password is being filled in Safari right now, so no script from your AI agent runs. Ask again in a moment."_s);
    std::optional<QString> pageOrigin = expectOrigin;
    if (!pageOrigin) {
        QCoro::Task<QString> asking = tabURL(window, tab);
        pageOrigin = origin(co_await std::move(asking));
    }
    if (pageOrigin) {
        if (const std::optional<QString> refused = scriptRefusal(*pageOrigin))
            throw ActionError(*refused);
        QCoro::Task<bool> checking = siteHoldsFill(*pageOrigin);
        if (co_await std::move(checking))
            throw ActionError(justFilled);
        // Recorded before the script runs: whatever it leaves behind, no password is filled here.
        try {
            m_scripted->add(*pageOrigin);
        } catch (const std::exception&) {
            throw ActionError(u"Tandrel couldn't record that your AI agent's script runs on this site, so it didn't run it. Try again."_s);
        }
    }
    // The tab's own document is tested in the same run as the script, so no load between a test
    // and the run can slip a filled page under it.
    QString code = u'(' + FilledTabs::anyPresent(m_filled.bindings()) + u") ? \"{\\\"filled\\\": true}\" : ("_s
        + SafariPage::wrap(script, pageOrigin) + u')';
    const InTab ran = co_await runInTab(window, tab, pageOrigin, std::move(code));
    const std::optional<JSONObject> answer = parseObject(ran.value);
    if (!answer)
        throw ActionError(u"The script's answer couldn't be read."_s);
    if (boolOr(*answer, u"filled"_s, false) && !answer->contains(u"ok"_s))
        throw ActionError(justFilled);
    if (!boolOr(*answer, u"ok"_s, false)) {
        const QString error = stringOr(*answer, u"error"_s, u"unknown error"_s);
        throw ActionError(u"The script failed in the page: "_s + PerceivedText::prefix(error, 500));
    }
    const QByteArray full = JSCompatibleJSON::utf8(valueOr(*answer, u"value"_s, JSONValue()));
    SafariEvalResult result;
    result.url = ran.url;
    // A character that the cut splits becomes U+FFFD.
    result.result = QString::fromUtf8(full.left(maxEvalBytes));
    result.truncated = full.size() > maxEvalBytes;
    co_return result;
}

QCoro::Task<SafariAutoFillResult> SafariControl::appleAutoFill(qint64 window, qint64 tab, SafariAutoFillKind what,
    std::optional<QString> snapshot, std::optional<QString> ref)
{
    if (!m_sheets)
        throw ActionError(u"Apple AutoFill isn't available in this version of the Mac app."_s);
    if (!m_sheets->isTrusted())
        throw ActionError(u"The Mac app needs the Accessibility permission to open Safari's AutoFill. Only the user can give it, in System Settings, Privacy & Security, Accessibility."_s);
    const QString url = co_await tabURL(window, tab);
    if (const std::optional<QString> refused = refusal(url))
        throw ActionError(*refused);
    const std::optional<QString> pageOrigin = origin(url);
    if (!url.toLower().startsWith(u"https://"_s) || !pageOrigin)
        throw ActionError(u"Apple AutoFill is used only on https pages."_s);

    const FilledTabs::Section filling = m_filled.enterFill();
    if (!filling)
        throw ActionError(scriptRunning);
    SafariPage::Arguments args { { u"what"_s, SafariAutoFill::rawValue(what) } };
    if (snapshot && ref) {
        const SafariSnapshotStore::Entry entry = m_snapshots.entry(*snapshot, window, tab);
        if (entry.origin != *pageOrigin)
            throw ActionError(u"That tab now shows a different site than when it was read. Read it again."_s);
        args[u"snapshot"_s] = *snapshot;
        args[u"ref"_s] = *ref;
    }

    QStringList front { u"front"_s, QString::number(window), QString::number(tab), *pageOrigin };
    co_await runOp(std::move(front));
    QCoro::Task<void> settling = m_pause(0.3);
    co_await std::move(settling);

    const QString binding = m_filled.newBinding();
    const PageAnswer page = co_await pageOp(window, tab, pageOrigin, u"autofill"_s, std::move(args), declaration(binding));
    const auto x = page.answer.find(u"x"_s);
    const auto y = page.answer.find(u"y"_s);
    if (x == page.answer.end() || y == page.answer.end() || !x->second.isNumber() || !y->second.isNumber())
        throw ActionError(pageUnreadable);
    const ScreenPoint point { *x->second.doubleValue(), *y->second.doubleValue() };
    const QString pageHost = stringOr(page.answer, u"host"_s, host(url).value_or(QString()));

    // Before anything is pressed: once the person confirms, Safari may fill the secret at any
    // moment, and no agent script may read it back.
    if (SafariAutoFill::fillsSecret(what))
        m_filled.mark({ *pageOrigin }, binding, {});
    QCoro::Task<QString> pressing = m_sheets->pressInPage(point, *pageOrigin, SafariAutoFill::pressTarget(what));
    co_await std::move(pressing);
    if (const std::optional<QString> identifier = SafariAutoFill::menuIdentifier(what)) {
        QCoro::Task<bool> opening = m_sheets->pressAutoFillItem(*identifier);
        if (!co_await std::move(opening))
            throw ActionError(u"Safari's AutoFill is off for that field. Ask the user to click the field and choose from Safari's AutoFill themselves."_s);
    }
    QCoro::Task<bool> watching = m_sheets->sheetShown(what, 3);
    const bool seen = co_await std::move(watching);
    co_return SafariAutoFillResult::of(what, pageHost, seen);
}

QCoro::Task<SafariSigningIn::Tab> SafariControl::frontTab()
{
    const SafariTabList list = co_await tabs();
    for (const SafariTab& tab : list.tabs) {
        if (tab.current)
            co_return Tab { tab.window, tab.tab };
    }
    throw ActionError(u"Safari has no open window. Ask the user to open the sign-in page in Safari."_s);
}

std::optional<QString> SafariControl::fillRefusal(const QStringList& hosts) const
{
    for (const QString& host : hosts)
        if (m_scripted->holdsHost(host))
            return u"Your AI agent ran its own script on this site, so Tandrel won't fill a password here."_s;
    return std::nullopt;
}

QCoro::Task<SafariSignInFill> SafariControl::fillSignIn(qint64 window, qint64 tab, QStringList hosts, QString account,
    QByteArray secret)
{
    const std::optional<QString> password = utf8Text(secret);
    if (!password || password->isEmpty())
        throw ActionError(u"That saved item isn't a text password, so it can't be filled in."_s);
    QStringList compared;
    for (const QString& host : hosts.mid(0, 2))
        compared << host.toLower();
    if (const std::optional<QString> refused = fillRefusal(compared))
        throw ActionError(*refused);
    const FilledTabs::Section filling = m_filled.enterFill();
    if (!filling)
        throw ActionError(scriptRunning);
    const QStringList forms = fillForms(secret, *password);
    const QString binding = m_filled.newBinding();
    QString program = signInRunner(window, tab, declaration(binding) + signInCall(compared, account, *password));
    // Marked before the password goes in, so that a reading taken meanwhile is already cleaned, and
    // kept whatever the page answers: its own code can make the fill's answer say anything. The
    // mark goes when no tab shows its document any more.
    QStringList origins;
    for (const QString& host : compared)
        origins << u"https://"_s + host;
    m_filled.mark(origins, binding, secret);

    // The runner scrubs its own errors, before it cuts them.
    const SafariScripting::ErrorScrub scrub = [forms](const QString& text) { return scrubbed(text, forms); };
    QString output;
    try {
        QCoro::Task<QString> running = m_scripting->runJXA(std::move(program), {}, scrub);
        output = co_await std::move(running);
    } catch (const ActionError&) {
        throw;
    } catch (const std::exception& error) {
        throw ActionError(scrubbed(QString::fromUtf8(error.what()), forms));
    }
    const std::optional<JSONObject> answer = parseObject(output.trimmed());
    if (!answer)
        throw ActionError(u"Safari gave an answer Tandrel couldn't read."_s);
    if (const auto error = answer->find(u"error"_s); error != answer->end() && error->second.isString())
        throw ActionError(scrubbed(*error->second.string(), forms));

    SafariSignInFill fill { stringOr(*answer, u"host"_s, QString()), boolOr(*answer, u"account"_s, false),
        boolOr(*answer, u"password"_s, false) };
    co_return fill;
}

const QString& SafariControl::signInScript()
{
    static const QString script = safariResource(u"SafariSignIn.js"_s).trimmed();
    return script;
}

QString SafariControl::jsonExpression(const JSONValue& value)
{
    QString json;
    try {
        json = JSCompatibleJSON::stringify(JSONValue(JSONArray { value }));
    } catch (const std::exception&) {
        json = u"[null]"_s;
    }
    return withSeparatorsEscaped(json) + u"[0]"_s;
}

QString SafariControl::signInCall(const QStringList& hosts, const QString& account, const QString& secret)
{
    JSONArray hostList;
    for (const QString& host : hosts)
        hostList.push_back(host);
    const JSONValue argument = JSONObject { { u"account"_s, account }, { u"hosts"_s, std::move(hostList) }, { u"secret"_s, secret } };
    return u'(' + signInScript() + u")("_s + jsonExpression(argument) + u')';
}

QString SafariControl::signInRunner(qint64 window, qint64 tab, const QString& call)
{
    // Scripting counts negative tab positions from the end, so they are refused here.
    return uR"(function run() {
    var safari = Application("Safari");
    function fail(sentence) {
        return JSON.stringify({ error: sentence });
    }
    if (!safari.running()) return fail("Safari isn't open on this Mac.");
    var win, tab;
    try {
        win = safari.windows.byId()"_s
        + QString::number(window) + uR"();
        win.id();
    } catch (e) {
        return fail("That Safari window is no longer open.");
    }
    try {
        var position = )"_s
        + QString::number(tab) + uR"(;
        if (position < 1) throw new Error("no such tab");
        tab = win.tabs[position - 1];
        tab.url();
    } catch (e) {
        return fail("That tab is no longer open.");
    }
    var result = safari.doJavaScript()"_s
        + jsonExpression(call) + uR"(, { in: tab });
    if (result === undefined || result === null) return fail("The page gave no answer.");
    return String(result);
}
)"_s;
}

bool SafariControl::mustAsk(const SafariElement& element, SafariAction action)
{
    switch (action) {
    case SafariAction::submit:
        return true;
    case SafariAction::focus:
    case SafariAction::scrollIntoView:
        return false;
    default:
        break;
    }
    if (element.login == true)
        return true;
    if (action != SafariAction::click)
        return false;
    if (element.submits == true || (element.href && element.href->toLower().startsWith(u"javascript:"_s)))
        return true;
    return UIGuard::isConsequential({ element.label, element.text });
}

const QString& SafariControl::bridgeProgram()
{
    static const QString program = safariResource(u"SafariBridge.js"_s);
    return program;
}

} // namespace tandrel
