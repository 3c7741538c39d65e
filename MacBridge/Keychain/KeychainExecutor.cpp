#include "MacBridge/Keychain/KeychainExecutor.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Files/FileSystemError.h"
#include "DeviceBridge/Files/ReadableFile.h"
#include "DeviceBridge/Model/CodePointOrder.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wording/ActionText.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Keychain/HTTPSending.h"
#include "MacBridge/Keychain/KeychainStore.h"
#include "MacBridge/Keychain/KeychainTexts.h"
#include "MacBridge/Keychain/PasswordExportPicking.h"
#include "MacKit/Safari/SafariSigningIn.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString placeholder = u"{{secret}}"_s;
const QString shownPlaceholder = u"[YOUR PASSWORD]"_s;
const QString exportSource = u"passwords_export"_s;
constexpr qint64 defaultLimit = 100;
constexpr qint64 defaultAuditLimit = 200;
constexpr int minimumGenerated = 12;
constexpr int maximumGenerated = 128;

using KeychainTexts::failure;
using KeychainTexts::quoted;

// “service” (account)
QString named(const KeychainItemID& item)
{
    return quoted(item.service) + u" ("_s + item.account + u')';
}

// A text by user-perceived characters, for cutting around a place in it.
class Clusters {
public:
    explicit Clusters(QString text)
        : m_text(std::move(text))
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
        m_bounds.append(0);
        while (finder.toNextBoundary() > 0)
            m_bounds.append(finder.position());
        if (m_bounds.last() != m_text.size())
            m_bounds.append(m_text.size());
    }
    const QString& text() const { return m_text; }
    qsizetype count() const { return m_bounds.size() - 1; }
    // The character that holds the code unit.
    qsizetype at(qsizetype unit) const
    {
        return std::upper_bound(m_bounds.begin(), m_bounds.end(), unit) - m_bounds.begin() - 1;
    }
    QString slice(qsizetype from, qsizetype to) const
    {
        from = std::clamp<qsizetype>(from, 0, count());
        to = std::clamp<qsizetype>(to, from, count());
        return m_text.mid(m_bounds[from], m_bounds[to] - m_bounds[from]);
    }

private:
    QString m_text;
    QList<qsizetype> m_bounds;
};

// The password's marker with `around` characters either side, and "…" where the text goes on.
QString around(const Clusters& text, qsizetype around, bool alwaysMark)
{
    const qsizetype unit = text.text().indexOf(shownPlaceholder);
    const qsizetype first = text.at(unit);
    const qsizetype last = text.at(unit + shownPlaceholder.size() - 1) + 1;
    const qsizetype from = std::max<qsizetype>(0, first - around);
    const qsizetype to = std::min(text.count(), last + around);
    const QString before = alwaysMark || from > 0 ? u"…"_s : QString();
    const QString after = alwaysMark || to < text.count() ? u"…"_s : QString();
    return before + text.slice(from, to) + after;
}

QString bodyPreview(const QString& body)
{
    const Clusters text(QString(body).replace(placeholder, shownPlaceholder));
    constexpr qsizetype shown = 1500;
    if (text.count() <= shown)
        return text.text();
    const QString head = text.slice(0, shown);
    QString preview = head + u"… (%1 characters in all)"_s.arg(text.count());
    if (text.text().contains(shownPlaceholder) && !head.contains(shownPlaceholder))
        preview += u"\nAround your password: "_s + around(text, 200, true);
    return preview;
}

JSONObject requestOf(const Args& args)
{
    const auto found = args.raw().find(u"request"_s);
    if (found == args.raw().end() || !found->second.isObject())
        return {};
    return *found->second.object();
}

const JSONValue* member(const JSONObject& object, const QString& key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

QString stringMember(const JSONObject& object, const QString& key, const QString& fallback)
{
    const JSONValue* value = member(object, key);
    return value && value->isString() ? *value->string() : fallback;
}

// The "limit" argument: a negative one counts as 0, one beyond the 64-bit range as no limit.
std::optional<qint64> limitOf(const Args& args, qint64 fallback)
{
    const auto number = args.number(u"limit"_s);
    if (!number)
        return fallback;
    return *number < 0 ? 0 : args.integer(u"limit"_s);
}

qint64 shownOf(const std::optional<qint64>& limit, qint64 count)
{
    return limit ? std::min(*limit, count) : count;
}

// The first bytes of the file, one more than an export may have, so a huge file is never loaded.
// Only a plain file is read, through the handle it was checked by: a pipe would hold the read
// until a writer comes. Blocks on the file system.
QByteArray readExport(const QString& path)
{
    try {
        const ReadableFile file = ReadableFile::open(path);
        if (file.kind() == ReadableFile::Kind::special)
            throw failure(u"“"_s + QFileInfo(path).fileName() + u"”"_s + ReadableFile::specialEnding);
        if (!file.isFile())
            throw failure(u"That file couldn't be read."_s);
        const QByteArray bytes = file.read(0, KeychainAudit::maxExportBytes + 1);
        if (bytes.size() > KeychainAudit::maxExportBytes)
            throw failure(u"That file is too large to be a password export."_s);
        return bytes;
    } catch (const FileSystemError&) {
        throw failure(u"That file couldn't be read."_s);
    }
}

std::optional<QString> passwordText(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

JSONValue auditAnswer(bool fromExport, const std::vector<KeychainAudit::Entry>& kept,
    const std::vector<KeychainAudit::Finding>& findings, bool breachCheck, const std::optional<qint64>& limit,
    const JSONArray& notChecked, std::optional<bool> trashed)
{
    std::map<QString, qint64> flagged;
    for (const KeychainAudit::Finding& finding : findings)
        for (const QString& flag : finding.flags)
            ++flagged[flag];
    JSONObject summary { { u"breached"_s, breachCheck ? JSONValue(flagged[u"breached"_s]) : JSONValue() },
        { u"reused"_s, flagged[u"reused"_s] }, { u"weak"_s, flagged[u"weak"_s] },
        { u"old"_s, fromExport ? JSONValue() : JSONValue(flagged[u"old"_s]) } };
    const qint64 shown = shownOf(limit, qint64(findings.size()));
    JSONArray listed;
    for (qint64 i = 0; i < shown; ++i)
        listed.push_back(findings[std::size_t(i)].json());
    JSONObject answer { { u"source"_s, fromExport ? exportSource : u"keychain"_s }, { u"checked"_s, qint64(kept.size()) },
        { u"with_problems"_s, qint64(findings.size()) }, { u"summary"_s, std::move(summary) },
        { u"breach_check"_s, breachCheck }, { u"findings"_s, std::move(listed) },
        { u"truncated"_s, shown < qint64(findings.size()) },
        { u"note"_s, u"Checked on the user's Mac. No password or hash is in this answer. Items with the same reused_group share one password. Suggest changing breached and reused passwords first, at each website; keychain_update with generate can make a new one for keychain items."_s } };
    if (fromExport) {
        answer.emplace(u"export_moved_to_trash"_s, trashed.value_or(false));
    } else {
        const qint64 skipped = shownOf(limit, qint64(notChecked.size()));
        answer.emplace(u"not_checked"_s, JSONArray(notChecked.begin(), notChecked.begin() + skipped));
        answer.emplace(u"not_checked_note"_s,
            u"Items another app saved: macOS asks the user before Tandrel may read each one, so they were skipped."_s);
    }
    return answer;
}

} // namespace

const QString KeychainExecutor::capability = u"keychain"_s;

KeychainExecutor::KeychainExecutor(Parts parts)
    : m_parts(std::move(parts))
    , m_makerPrefix(KeychainItemID::makerPrefix(m_parts.bundleIdentifier))
{
}

std::vector<JobKind> KeychainExecutor::kinds() const
{
    return { JobKind::keychainList, JobKind::keychainUse, JobKind::keychainAdd, JobKind::keychainUpdate,
        JobKind::keychainDelete, JobKind::keychainAudit, JobKind::keychainFill };
}

QStringList KeychainExecutor::capabilities() const
{
    return m_parts.isOn() ? QStringList { capability } : QStringList {};
}

QCoro::Task<void> KeychainExecutor::precheck(const Job& job)
{
    if (!m_parts.isOn())
        throw failure(u"Keychain is turned off in the Tandrel app on this Mac. Only the user can turn it on there."_s);
    const Args args(job);
    if (job.kind == JobKind::keychainAudit && args.string(u"source"_s) == exportSource && !m_parts.exports)
        throw failure(u"This Mac can't open a Passwords export yet. Update the Tandrel app."_s);
    if (job.kind == JobKind::keychainFill) {
        QCoro::Task<FillTarget> resolving = fillTarget(args);
        const FillTarget target = co_await std::move(resolving);
        const std::lock_guard guard(m_lock);
        m_fillTargets[job.id] = target;
    }
    co_return;
}

namespace {

// Drops a fill job's pin however its run ends: a pin outliving its run could be met by a later job
// that reuses the id.
class Unpinning {
public:
    Unpinning(std::function<void()> unpin)
        : m_unpin(std::move(unpin))
    {
    }
    ~Unpinning() { m_unpin(); }
    Unpinning(const Unpinning&) = delete;
    Unpinning& operator=(const Unpinning&) = delete;

private:
    std::function<void()> m_unpin;
};

} // namespace

QCoro::Task<JSONValue> KeychainExecutor::run(const Job& job)
{
    const Unpinning unpinning([this, fill = job.kind == JobKind::keychainFill, id = job.id] {
        if (fill)
            unpin(id);
    });
    if (!m_parts.isOn())
        throw failure(u"Keychain is turned off in the Tandrel app on this Mac."_s);
    const bool unattended = job.autonomous == true && !job.needsConfirm && !job.isHeld();
    if (!unattended) {
        const bool confirmed = co_await m_parts.authenticate(describeNow(job));
        if (!confirmed)
            throw failure(u"The user didn't confirm with Touch ID or the Mac password."_s);
    }
    Args args(job);
    if (job.kind == JobKind::keychainList)
        co_return co_await list(std::move(args));
    if (job.kind == JobKind::keychainAdd)
        co_return co_await add(std::move(args));
    if (job.kind == JobKind::keychainUpdate)
        co_return co_await update(std::move(args));
    if (job.kind == JobKind::keychainDelete)
        co_return co_await remove(std::move(args));
    if (job.kind == JobKind::keychainAudit)
        co_return co_await audit(std::move(args));
    if (job.kind == JobKind::keychainUse)
        co_return co_await use(std::move(args));
    if (job.kind == JobKind::keychainFill)
        co_return co_await fill(std::move(args), job.id);
    throw failure(u"This Mac can't do “%1”."_s.arg(job.kind.rawValue));
}

QCoro::Task<bool> KeychainExecutor::mustConfirm(const Job&)
{
    co_return true;
}

QCoro::Task<std::optional<QString>> KeychainExecutor::alwaysAllowKey(const Job&)
{
    co_return std::nullopt;
}

QCoro::Task<QString> KeychainExecutor::describe(const Job& job)
{
    co_return describeNow(job);
}

QString KeychainExecutor::describeNow(const Job& job) const
{
    const Args args(job);
    const auto id = args.string(u"id"_s);
    const auto decoded = id ? KeychainItemID::fromEncoded(*id) : std::nullopt;
    const QString what = decoded ? named(*decoded) : u"a saved password"_s;
    const bool generates = args.raw().contains(u"generate"_s);

    if (job.kind == JobKind::keychainList) {
        if (const auto query = args.string(u"query"_s))
            return u"List saved password names matching "_s + quoted(PerceivedText::prefix(*query, 80)) + u" (not the passwords)"_s;
        return u"List your saved password names (not the passwords)"_s;
    }
    if (job.kind == JobKind::keychainUse) {
        const JSONObject request = requestOf(args);
        const QUrl url(stringMember(request, u"url"_s, QString()));
        const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : u"?"_s;
        return u"Use your password for %1 to send one %2 request to %3, with the password in %4. Your AI agent won't see the password."_s
            .arg(what, stringMember(request, u"method"_s, u"GET"_s), host, secretPlacement(request));
    }
    if (job.kind == JobKind::keychainAdd) {
        const QString service = PerceivedText::prefix(args.string(u"service"_s).value_or(QString()), 80);
        const QString account = PerceivedText::prefix(args.string(u"account"_s).value_or(QString()), 80);
        return u"Save a new "_s + (generates ? u"random "_s : QString()) + u"password for "_s + quoted(service) + u" ("_s
            + account + u')';
    }
    if (job.kind == JobKind::keychainUpdate)
        return u"Replace the password for "_s + what + (generates ? u" with a new random one"_s : QString());
    if (job.kind == JobKind::keychainDelete)
        return u"Delete the saved password for "_s + what + u". This can't be undone."_s;
    if (job.kind == JobKind::keychainAudit) {
        QString text = args.string(u"source"_s) == exportSource
            ? u"Check a Passwords export file you pick for reused and weak passwords"_s
            : u"Check your saved keychain passwords for reused, weak and old ones"_s;
        if (args.boolean(u"check_breaches"_s) == true)
            text += u", and check them against known breaches (only a 5-character hash prefix leaves this Mac)"_s;
        return text + u". Your AI agent gets names and flags, never a password"_s;
    }
    if (job.kind == JobKind::keychainFill) {
        std::optional<QString> host;
        {
            std::lock_guard guard(m_lock);
            if (const auto found = m_fillTargets.find(job.id); found != m_fillTargets.end())
                host = found->second.host;
        }
        if (!host && decoded)
            host = decoded->domain();
        return u"Fill your password for %1 into the sign-in form on %2 in Safari. Nothing is submitted, and your AI agent won't see the password"_s
            .arg(what, host.value_or(u"?"_s));
    }
    return ActionText::generic(job);
}

QCoro::Task<ApprovalDetail> KeychainExecutor::approvalDetail(const Job& job)
{
    const Args args(job);
    const auto found = args.raw().find(u"request"_s);
    if (job.kind != JobKind::keychainUse || found == args.raw().end() || !found->second.isObject())
        co_return ApprovalDetail { u"You'll confirm with Touch ID next. Your AI agent never sees a password."_s, std::nullopt, {} };

    const JSONObject request = *found->second.object();
    const std::map<QString, QString> headers = stringHeaders(member(request, u"headers"_s));
    std::vector<QString> names;
    for (const auto& [name, value] : headers)
        names.push_back(name);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return CodePointOrder::less(a, b); });
    QStringList listed;
    for (const QString& name : names) {
        const QString& value = headers.at(name);
        listed << (value.contains(placeholder)
                ? name + u": "_s + around(Clusters(QString(value).replace(placeholder, shownPlaceholder)), 100, false)
                : name);
    }
    const JSONValue* body = member(request, u"body"_s);
    QString detail = stringMember(request, u"method"_s, u"GET"_s) + u' '
        + PerceivedText::prefix(stringMember(request, u"url"_s, QString()), 300);
    detail += u"\nYour password goes into: "_s + secretPlacement(request);
    detail += u"\nHeaders: "_s + (listed.isEmpty() ? u"none"_s : listed.join(u", "_s));
    detail += u"\nBody: "_s + (body && body->isString() ? bodyPreview(*body->string()) : u"none"_s);
    detail += u"\nApprove only if this is the website's own sign-in or account request. If it posts a comment, message, page or form that other people can read, your password could become public.\nRedirects are refused. You'll confirm with Touch ID next."_s;
    co_return ApprovalDetail { detail, std::nullopt, {} };
}

std::map<QString, QString> KeychainExecutor::stringHeaders(const JSONValue* headers)
{
    std::map<QString, QString> texts;
    if (!headers || !headers->isObject())
        return texts;
    for (const auto& [name, value] : *headers->object())
        if (value.isString())
            texts.emplace(name, *value.string());
    return texts;
}

QString KeychainExecutor::secretPlacement(const JSONObject& request)
{
    for (const auto& [name, value] : stringHeaders(member(request, u"headers"_s)))
        if (value.contains(placeholder))
            return u"the "_s + quoted(name) + u" header"_s;
    const JSONValue* body = member(request, u"body"_s);
    if (body && body->isString() && body->string()->contains(placeholder))
        return u"the body"_s;
    return u"nowhere (this request will be refused)"_s;
}

KeychainItemID KeychainExecutor::item(const Args& args) const
{
    const auto decoded = KeychainItemID::fromEncoded(args.need(u"id"_s));
    if (!decoded)
        throw failure(u"That isn't a keychain item id. List them with keychain_list."_s);
    if (decoded->isProtected(m_makerPrefix))
        throw failure(u"That item belongs to this app or to macOS and can't be used."_s);
    return *decoded;
}

std::pair<QByteArray, bool> KeychainExecutor::newSecret(const Args& args) const
{
    if (args.number(u"generate"_s)) {
        // A number beyond the 64-bit range has no whole value and is out of range as well.
        const auto length = args.integer(u"generate"_s);
        if (!length || *length < minimumGenerated || *length > maximumGenerated)
            throw failure(u"\"generate\" is 12 to 128."_s);
        return { PasswordGenerator::randomPassword(*length, m_parts.random).toUtf8(), true };
    }
    return { args.need(u"value"_s).toUtf8(), false };
}

QCoro::Task<JSONValue> KeychainExecutor::list(Args args)
{
    const QString query = args.string(u"query"_s).value_or(QString()).toLower();
    std::vector<KeychainItemID> items;
    for (KeychainItemID& each : m_parts.store->list()) {
        if (each.isProtected(m_makerPrefix))
            continue;
        const QString words = (each.service + u' ' + each.account + u' ' + each.label.value_or(QString())).toLower();
        if (!words.contains(query))
            continue;
        items.push_back(std::move(each));
    }
    const qint64 count = qint64(items.size());
    const qint64 shown = shownOf(limitOf(args, defaultLimit), count);

    JSONArray listed;
    for (qint64 i = 0; i < shown; ++i)
        listed.push_back(items[std::size_t(i)].toItemObject());
    co_await m_parts.log->log(u"Listed %1 keychain item names"_s.arg(shown));
    co_return JSONValue::object({ { u"items"_s, std::move(listed) }, { u"truncated"_s, shown < count } });
}

QCoro::Task<JSONValue> KeychainExecutor::add(Args args)
{
    const KeychainItemID::Kind kind = args.string(u"kind"_s) == u"internet"_s ? KeychainItemID::Kind::internet
                                                                                : KeychainItemID::Kind::generic;
    const QString service = args.need(u"service"_s);
    const QString account = args.need(u"account"_s);
    const KeychainItemID created { kind, service, account };
    if (created.isProtected(m_makerPrefix))
        throw failure(u"That name is reserved on this Mac."_s);
    const auto [secret, generated] = newSecret(args);
    m_parts.store->add(created, args.string(u"label"_s), secret);
    co_await m_parts.log->log((generated ? u"Saved a new random keychain password for "_s : u"Saved a keychain password for "_s)
        + named(created));
    co_return JSONValue::object({ { u"saved"_s, true }, { u"id"_s, created.encoded() }, { u"generated"_s, generated } });
}

QCoro::Task<JSONValue> KeychainExecutor::update(Args args)
{
    const KeychainItemID changed = item(args);
    const auto [secret, generated] = newSecret(args);
    m_parts.store->update(changed, secret);
    co_await m_parts.log->log(u"Replaced the keychain password for "_s + named(changed));
    co_return JSONValue::object({ { u"updated"_s, true }, { u"id"_s, changed.encoded() }, { u"generated"_s, generated } });
}

QCoro::Task<JSONValue> KeychainExecutor::remove(Args args)
{
    const KeychainItemID gone = item(args);
    m_parts.store->remove(gone);
    co_await m_parts.log->log(u"Deleted the keychain password for "_s + named(gone));
    co_return JSONValue::object({ { u"deleted"_s, true }, { u"service"_s, gone.service }, { u"account"_s, gone.account } });
}

std::vector<KeychainAudit::Entry> KeychainExecutor::keychainEntries(JSONArray& notChecked) const
{
    std::vector<KeychainAudit::Entry> entries;
    for (const KeychainItemID& item : m_parts.store->list()) {
        if (item.isProtected(m_makerPrefix))
            continue;
        const std::optional<QByteArray> secret = m_parts.store->silentSecret(item);
        if (!secret) {
            notChecked.push_back(JSONValue::object({ { u"id"_s, item.encoded() }, { u"service"_s, item.service }, { u"account"_s, item.account } }));
            continue;
        }
        if (const auto text = passwordText(*secret))
            entries.push_back({ item.encoded(), item.label.value_or(item.service), item.domain(), item.account, item.modified, *text });
    }
    return entries;
}

QCoro::Task<JSONValue> KeychainExecutor::audit(Args args)
{
    const bool fromExport = args.string(u"source"_s) == exportSource;
    std::vector<KeychainAudit::Entry> entries;
    JSONArray notChecked;
    std::optional<bool> trashed;
    if (fromExport) {
        if (!m_parts.exports)
            throw failure(u"This Mac can't open a Passwords export yet."_s);
        const std::optional<QString> path = co_await m_parts.exports->pickExport();
        if (!path)
            throw failure(u"The user didn't pick an export file on the Mac."_s);
        QCoro::Task<QByteArray> reading = Async::onWorker([path = *path] { return readExport(path); });
        const QByteArray bytes = co_await std::move(reading);
        entries = KeychainAudit::parseExport(QString::fromUtf8(bytes));
        // Offered once the file was read, before anything is sent or answered.
        trashed = co_await m_parts.exports->offerTrash(*path);
    } else {
        entries = keychainEntries(notChecked);
    }

    const QString query = args.string(u"query"_s).value_or(QString()).toLower();
    std::vector<KeychainAudit::Entry> kept;
    for (KeychainAudit::Entry& entry : entries) {
        const QString words = (entry.title + u' ' + entry.account + u' ' + entry.website.value_or(QString())).toLower();
        if (words.contains(query))
            kept.push_back(std::move(entry));
    }

    const bool breachCheck = args.boolean(u"check_breaches"_s) == true;
    std::optional<std::map<QString, qint64>> breaches;
    if (breachCheck) {
        std::set<QString> secrets;
        for (const KeychainAudit::Entry& entry : kept)
            secrets.insert(entry.secret);
        breaches = co_await KeychainAudit::breachCounts(std::move(secrets), *m_parts.sender, m_parts.rangeURL);
    }
    const std::vector<KeychainAudit::Finding> found = KeychainAudit::findings(kept, breaches, m_parts.now());
    co_await m_parts.log->log(u"Checked %1 passwords%2: %3 with problems%4"_s.arg(qint64(kept.size()))
                                  .arg(fromExport ? u" from a Passwords export"_s : u" in the keychain"_s)
                                  .arg(qint64(found.size()))
                                  .arg(breachCheck ? u" (breach check on)"_s : QString()));
    co_return auditAnswer(fromExport, kept, found, breachCheck, limitOf(args, defaultAuditLimit), notChecked, trashed);
}

} // namespace tandrel
