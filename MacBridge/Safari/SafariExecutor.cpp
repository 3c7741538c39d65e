/*
 * Takes a Safari job from its first check to its result. precheck tests the switches and the
 * target and records an address under the job's id, describe marks the job as shown, and run
 * repeats the check, compares the two addresses by origin and looks for an approval before perform
 * calls SafariControl. The recorded address also feeds the wording, the always-allow key and the
 * origin handed over with a page script, so those methods depend on an earlier check. Both the
 * shown marks and the addresses sit behind one mutex that is held only for short steps without a
 * co_await.
 */
#include "MacBridge/Safari/SafariExecutor.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Model/WholeNumber.h"
#include "DeviceBridge/Pipeline/AlwaysAllowStore.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Framework/AgentJobs.h"
#include "MacBridge/Framework/RequiredString.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/JSONValues.h"

#include <span>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString approvalText = u"This needs your approval on this Mac. Ask again, and approve it here."_s;
const QString movedSinceRead = u"That tab now shows a different site than when it was read. Read it again."_s;

ExecutorError failed(const QString& message)
{
    return ExecutorError(message, ErrorCode::failed);
}

std::optional<QString> optionalString(const Job& job, const QString& key)
{
    return Args(job).string(key);
}

bool hasKey(const Job& job, const QString& key)
{
    return job.args.contains(key);
}

bool isWriting(SafariAction action)
{
    return action == SafariAction::fill || action == SafariAction::select;
}

// The label, else the text, else the kind, in curly quotes.
QString elementName(const SafariElement& element)
{
    // These words come from the page, so they are capped at 80 before they go into an approval
    // sentence.
    QString name = element.label;
    if (name.isEmpty())
        name = element.text.value_or(QString());
    if (name.isEmpty())
        name = element.kind;
    return u"“"_s + PerceivedText::prefix(name, 80) + u"”"_s;
}

// An unknown kind is worded as the password sheet, the most careful of them.
SafariAutoFillKind kindOrPassword(const Job& job)
{
    // The wording has to come out even for a bad job, so this falls back where autoFillKind throws
    // on the same input.
    return SafariAutoFill::fromRawValue(optionalString(job, u"what"_s).value_or(QString())).value_or(SafariAutoFillKind::password);
}

QString verbOf(const std::optional<SafariAction>& action)
{
    // A missing or unknown action is worded as a click. That concerns the sentence only:
    // safariAction refuses such a job in the check and again in perform.
    switch (action.value_or(SafariAction::click)) {
    case SafariAction::click:
        return u"Let your AI agent click "_s;
    case SafariAction::fill:
        return u"Let your AI agent fill "_s;
    case SafariAction::select:
        return u"Let your AI agent choose an option in "_s;
    case SafariAction::submit:
        return u"Let your AI agent submit the form with "_s;
    case SafariAction::focus:
        return u"Let your AI agent move focus to "_s;
    case SafariAction::scrollIntoView:
        return u"Let your AI agent scroll to "_s;
    }
    return {};
}

template <typename Value>
QString choices(std::span<const Value> values, QString (*name)(Value))
{
    // Joined with commas and closed with a full stop, so two names a and b read "a, b." at the end
    // of an error message.
    QStringList names;
    for (const Value value : values)
        names << name(value);
    return names.join(u", "_s) + u'.';
}

} // namespace

SafariExecutor::SafariExecutor(std::shared_ptr<SafariControl> control, std::shared_ptr<AlwaysAllowStore> alwaysAllowed,
    std::shared_ptr<ActionLogger> log)
    : m_control(std::move(control))
    , m_alwaysAllowed(std::move(alwaysAllowed))
    , m_log(std::move(log))
{
}

std::vector<JobKind> SafariExecutor::kinds() const
{
    // text, approvalDetail and perform handle a kind they do not name as macSafariAct, and
    // checkTarget gives it no rules of its own beyond the tab's address. A kind added here
    // therefore needs a branch in each of them.
    return { JobKind::macSafariTabs, JobKind::macSafariOpen, JobKind::macSafariRead, JobKind::macSafariAct,
        JobKind::macSafariEval, JobKind::macSafariAutofill };
}

QStringList SafariExecutor::capabilities() const
{
    // AutoFill is announced by its kind's own name.
    return { u"mac.safari"_s, u"mac.safari.js"_s, JobKind::macSafariAutofill.rawValue };
}

qint64 SafariExecutor::tabNumber(const Job& job, const QString& name)
{
    // WholeNumber refuses 2^63, which is what INT64_MAX becomes as a double.
    const std::optional<double> number = Args(job).number(name);
    // A missing argument and a number that is not whole both end as nullopt and share one message
    // with values below 1: 3 passes, 0 and -2 do not.
    const std::optional<qint64> whole = number ? WholeNumber::exact(*number) : std::nullopt;
    if (!whole || *whole < 1)
        throw failed(u"“"_s + name + u"” must be a number from mac_list_safari_tabs."_s);
    return *whole;
}

SafariAutoFillKind SafariExecutor::autoFillKind(const Job& job)
{
    if (const auto what = SafariAutoFill::fromRawValue(optionalString(job, u"what"_s).value_or(QString())))
        return *what;
    throw failed(u"Unknown AutoFill kind. Use one of: "_s + choices(SafariAutoFill::allKinds(), SafariAutoFill::rawValue));
}

SafariAction SafariExecutor::safariAction(const Job& job)
{
    // An absent action takes the same path as an unknown one, and the message lists the accepted
    // words so that the caller can correct the job.
    if (const auto action = fromWire<SafariAction>(optionalString(job, u"action"_s).value_or(QString())))
        return *action;
    throw failed(u"Unknown action. Use one of: "_s + choices(allSafariActions(), toWire<SafariAction>));
}

std::optional<QString> SafariExecutor::approvedURL(const Job& job)
{
    // The address is copied out under the lock, so callers can hold on to it across a co_await.
    // The result is nullopt until checkTarget has recorded one, and stays so for a tab list job,
    // which has no target.
    const std::lock_guard lock(m_lock);
    const auto found = m_urls.find(job.id);
    return found == m_urls.end() ? std::nullopt : std::optional(found->second);
}

void SafariExecutor::forget(const Job& job)
{
    // Erasing an id that is not there does nothing, so run can call this on an exit path whether
    // or not the check got as far as recording. The shown mark is not touched here.
    const std::lock_guard lock(m_lock);
    m_urls.erase(job.id);
}

std::optional<SafariElement> SafariExecutor::storedElement(const Job& job) const
{
    // Reads the element as the agent's snapshot recorded it, without asking Safari. Nothing found
    // is no error here: mustConfirm then asks the person, and the wording falls back to the ref.
    const auto found = m_control->snapshots().element(optionalString(job, u"snapshot"_s).value_or(QString()),
        optionalString(job, u"ref"_s).value_or(QString()));
    return found ? std::optional(found->second) : std::nullopt;
}

QCoro::Task<void> SafariExecutor::precheck(const Job& job)
{
    // The switches are read at each check. As run calls precheck again, turning one off after the
    // approval still stops the job.
    const std::shared_ptr<SwitchStore> switches = ScriptSwitches::store();
    if (!switches->isOn(ScriptSwitches::Key::appControl))
        throw failed(u"Safari control is turned off on this Mac (it is part of app control). Only the user can turn it on, in the app's settings on this Mac."_s);
    if (job.kind == JobKind::macSafariEval && !switches->isOn(ScriptSwitches::Key::agentScripts))
        throw failed(u"Page JavaScript from your AI agent is turned off on this Mac. Only the user can turn on scripts written by your AI agent, in the app's settings on this Mac."_s);
    // The tab list has no single page to check, so no address is recorded and the origin
    // comparison in run does not apply to it.
    if (job.kind == JobKind::macSafariTabs)
        co_return;
    // Other standard exceptions from the target check become an ExecutorError here, because run
    // catches only that type around precheck.
    std::optional<ExecutorError> failure;
    try {
        QCoro::Task<void> checking = checkTarget(job);
        co_await std::move(checking);
    } catch (const ExecutorError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = failed(AgentJobs::messageOf(error));
    }
    if (failure)
        throw *failure;
}

QCoro::Task<QString> SafariExecutor::allowedTabURL(const Job& job)
{
    const qint64 window = tabNumber(job, u"window"_s);
    const qint64 tab = tabNumber(job, u"tab"_s);
    QCoro::Task<QString> asking = m_control->tabURL(window, tab);
    QString url = co_await std::move(asking);
    // The address is the one the tab has at this moment, so a tab that has moved to a guarded page
    // since the last check is refused now.
    if (const auto refused = m_control->refusal(url))
        throw failed(*refused);
    co_return url;
}

QCoro::Task<void> SafariExecutor::checkTarget(const Job& job)
{
    // Written to m_urls only at the very end. A check that throws records nothing, and an address
    // from an earlier check stays until run forgets it.
    QString recorded;
    if (job.kind == JobKind::macSafariOpen) {
        const QString url = requiredString(job, u"url"_s);
        // An address without an origin stops here, so an open job that passes has one for run to
        // compare.
        if (!SafariControl::origin(url))
            throw failed(u"Only https:// and http:// addresses can be opened."_s);
        if (const auto refused = m_control->refusal(url))
            throw failed(*refused);
        // The page that the address would replace must not be a guarded one either.
        if (hasKey(job, u"window"_s)) {
            // The returned address is dropped: the call is made for its refusals, which also cover
            // a missing or malformed window or tab number.
            QCoro::Task<QString> asking = allowedTabURL(job);
            co_await std::move(asking);
        }
        recorded = url;
    } else {
        const qint64 window = tabNumber(job, u"window"_s);
        const qint64 tab = tabNumber(job, u"tab"_s);
        QCoro::Task<QString> asking = allowedTabURL(job);
        const QString url = co_await std::move(asking);
        recorded = url;

        if (job.kind == JobKind::macSafariAutofill) {
            const SafariAutoFillKind what = autoFillKind(job);
            if (!url.toLower().startsWith(u"https://"_s))
                throw failed(u"Apple AutoFill is used only on https pages."_s);
            // The snapshot is optional for AutoFill. When it is given, the kind must be one that
            // presses a button, and the ref becomes required.
            if (const auto snapshot = optionalString(job, u"snapshot"_s)) {
                if (SafariAutoFill::pressTarget(what) != SafariPressTarget::button)
                    throw failed(u"A snapshot and ref pick the button for passkey or apple_pay only."_s);
                const SafariSnapshotStore::Entry entry = m_control->snapshots().entry(*snapshot, window, tab);
                if (!entry.elements.contains(requiredString(job, u"ref"_s)))
                    throw failed(u"There is no element with that ref in that snapshot. Read the page again."_s);
                // A ref has meaning only on the page that was read. Moving to another path of the
                // same origin passes this test, while a different host, scheme or port does not.
                if (SafariControl::origin(url) != entry.origin)
                    throw failed(movedSinceRead);
            }
        } else if (job.kind == JobKind::macSafariAct) {
            const QString snapshot = requiredString(job, u"snapshot"_s);
            const QString ref = requiredString(job, u"ref"_s);
            // The snapshot is looked up together with the window and tab the job names, and the
            // ref must be one of the elements in that reading.
            const SafariSnapshotStore::Entry entry = m_control->snapshots().entry(snapshot, window, tab);
            const auto element = entry.elements.find(ref);
            if (element == entry.elements.end())
                throw failed(u"There is no element "_s + quotedInput(ref) + u" in that snapshot. Read the page again."_s);
            if (SafariControl::origin(url) != entry.origin)
                throw failed(movedSinceRead);
            const SafariAction action = safariAction(job);
            const bool secret = element->second.secret == true;
            // Tested before the text argument, so a secret field gets this message whether or not
            // a text came along. Only fill and select are barred: a click or a focus on the same
            // field goes on to mustConfirm.
            if (secret && isWriting(action))
                throw failed(u"Password, card and one-time-code fields are never filled by your AI agent."_s);
            if (!secret && isWriting(action) && !optionalString(job, u"text"_s))
                throw failed(u"“text” is required to "_s + toWire(action) + u'.');
            // The reading is what the person approves, so its address is the one to hold the job to.
            recorded = entry.url;
        } else if (job.kind == JobKind::macSafariEval) {
            // Page scripts have a refusal of their own on top of the site guard that allowedTabURL
            // has already applied.
            if (const auto refused = SafariControl::scriptRefusal(url))
                throw failed(*refused);
        }
    }
    // Locked after the last co_await. A coroutine may resume on another thread, and a std::mutex
    // must be unlocked by the thread that locked it. The write replaces what an earlier check
    // recorded, which is why run copies the old address first.
    const std::lock_guard lock(m_lock);
    m_urls[job.id] = recorded;
}

QCoro::Task<bool> SafariExecutor::mustConfirm(const Job& job)
{
    // Scripts and AutoFill ask every time. Tabs, open and read return false below and are left to
    // the always-allow list, and only an element action needs a closer look.
    if (job.kind == JobKind::macSafariEval || job.kind == JobKind::macSafariAutofill)
        co_return true;
    if (job.kind != JobKind::macSafariAct)
        co_return false;
    const std::optional<SafariAction> action = fromWire<SafariAction>(optionalString(job, u"action"_s).value_or(QString()));
    if (!action)
        co_return false; // the check refuses it
    const std::optional<SafariElement> stored = storedElement(job);
    // The stored reading is judged first. An unknown element, or one that already calls for a
    // question, settles the answer without a trip to Safari.
    if (!stored || SafariControl::mustAsk(*stored, *action))
        co_return true;
    // The page may have relabelled the element since it was read: its words now count as well.
    std::optional<SafariElement> live;
    // A failure caught here leaves live empty, and the return below turns that into a question, so
    // an element that cannot be inspected is never waved through.
    try {
        const qint64 window = tabNumber(job, u"window"_s);
        const qint64 tab = tabNumber(job, u"tab"_s);
        QCoro::Task<SafariElement> inspecting = m_control->inspect(window, tab,
            optionalString(job, u"snapshot"_s).value_or(QString()), optionalString(job, u"ref"_s).value_or(QString()));
        live = co_await std::move(inspecting);
    } catch (const std::exception&) {
    }
    // If the reading said Next and the page now says Buy, this second call judges Buy.
    co_return !live || SafariControl::mustAsk(*live, *action);
}

QCoro::Task<std::optional<QString>> SafariExecutor::alwaysAllowKey(const Job& job)
{
    // No site is involved, so one fixed word serves as the key for every tab list.
    if (job.kind == JobKind::macSafariTabs)
        co_return u"Safari"_s;
    // Without a key, run can never find these kinds on the always-allow list.
    if (job.kind == JobKind::macSafariEval || job.kind == JobKind::macSafariAutofill)
        co_return std::nullopt;
    const std::optional<QString> url = approvedURL(job);
    // The key is the host, so one permission covers every page on it. run looks it up together
    // with the job's kind, so a permission to read a site does not extend to acting on it. With no
    // recorded address there is no key, and an unshown job is then refused.
    co_return url ? SafariControl::host(*url) : std::nullopt;
}

QCoro::Task<QString> SafariExecutor::describe(const Job& job)
{
    {
        // The inner block releases the lock before text runs. text calls approvedURL, which takes
        // the same mutex, and locking it twice on one thread would hang.
        const std::lock_guard lock(m_lock);
        m_shown.insert(job.id);
    }
    co_return text(job);
}

QCoro::Task<std::optional<QString>> SafariExecutor::runningLine(const Job& job)
{
    co_return text(job);
}

QString SafariExecutor::text(const Job& job)
{
    const std::optional<QString> url = approvedURL(job);
    // Before a check has recorded an address, or when it has no host, the sentence says "a site"
    // instead of failing.
    const QString site = (url ? SafariControl::host(*url) : std::nullopt).value_or(u"a site"_s);
    if (job.kind == JobKind::macSafariTabs)
        return u"Let your AI agent see your open Safari tabs"_s;
    if (job.kind == JobKind::macSafariOpen) {
        return hasKey(job, u"window"_s) ? u"Let your AI agent load "_s + site + u" in one of your Safari tabs"_s
                                           : u"Let your AI agent open "_s + site + u" in a new Safari tab"_s;
    }
    if (job.kind == JobKind::macSafariRead)
        return u"Let your AI agent read the "_s + site + u" page in Safari"_s;
    if (job.kind == JobKind::macSafariEval)
        return u"Let your AI agent run its own JavaScript on "_s + site + u" in Safari"_s;
    if (job.kind == JobKind::macSafariAutofill) {
        const SafariAutoFillKind what = kindOrPassword(job);
        if (what == SafariAutoFillKind::applePay)
            return u"Let your AI agent open Apple Pay on "_s + site + u", for you to confirm with Touch ID"_s;
        return u"Let your AI agent open "_s + SafariAutoFill::sheetName(what) + u" on "_s + site + u" (you choose and confirm there)"_s;
    }
    // The name is the stored element's, else the raw ref, else this general phrase, so a job with
    // a stale snapshot can still be worded.
    QString name = u"an element"_s;
    if (const std::optional<SafariElement> stored = storedElement(job))
        name = elementName(*stored);
    else if (const auto ref = optionalString(job, u"ref"_s))
        name = *ref;
    const std::optional<SafariAction> action = fromWire<SafariAction>(optionalString(job, u"action"_s).value_or(QString()));
    return verbOf(action) + name + u" on "_s + site;
}

QCoro::Task<ApprovalDetail> SafariExecutor::approvalDetail(const Job& job)
{
    // Empty when no check has recorded an address; the details are then built without it. For an
    // element action this is the address of the reading, not the tab's latest one.
    const QString url = approvedURL(job).value_or(QString());
    ApprovalDetail detail;
    detail.apps.append(u"Safari"_s);
    if (job.kind == JobKind::macSafariTabs) {
        detail.detail = u"Your AI agent will see the title and address of every open Safari tab. If you always allow it, it can see them any time without asking."_s;
    } else if (job.kind == JobKind::macSafariOpen) {
        detail.detail = u"Address: "_s + url + u"\n\nThe site will load as if you opened it, with your cookies and sign-ins for that site."_s;
        if (hasKey(job, u"window"_s)) {
            const Args args(job);
            // Read with Args and not with tabNumber, which throws: a number that cannot be read
            // leaves a blank in the text.
            const auto number = [&](const QString& key) {
                const std::optional<qint64> whole = args.integer(key);
                return whole ? QString::number(*whole) : QString();
            };
            detail.detail += u"\n\nThis replaces the page that tab shows now (window "_s + number(u"window"_s) + u", tab "_s + number(u"tab"_s)
                + u"). You can go back to it with Safari's Back button."_s;
        }
    } else if (job.kind == JobKind::macSafariRead) {
        detail.detail = u"Page: "_s + url
            + u"\n\nYour AI agent will get the page's text and its links, buttons and fields, including what you typed in them, as you are signed in. Password, card and one-time-code fields are never read. If you always allow this site, your AI agent can read any page on it without asking. The checks for buttons like Buy or Send rely on how the site labels them, so always allow only sites you trust."_s;
    } else if (job.kind == JobKind::macSafariAutofill) {
        detail.detail = u"Page: "_s + url + u"\n\nTandrel brings this tab to the front and opens "_s + SafariAutoFill::sheetName(kindOrPassword(job))
            + u". Nothing is filled, signed in or paid until you choose and confirm in Apple's own sheet with Touch ID or your Mac password. Your AI agent never gets a password, card number or passkey: it only learns whether the sheet opened."_s;
    } else if (job.kind == JobKind::macSafariEval) {
        detail.detail = u"Page: "_s + url
            + u"\n\nThis script runs inside the page with your sign-in for that site. It can read and change anything the page can, and do anything you could do there. Approve it only if you understand it."_s;
        // The script goes in a field of its own, apart from the explanation. A missing one is left
        // empty here and refused by requiredString in perform.
        detail.script = optionalString(job, u"script"_s);
    } else {
        // Collected as paragraphs and joined with blank lines, so a part that does not apply
        // leaves no gap.
        QStringList parts;
        parts << u"Page: "_s + url << u"Action: "_s + optionalString(job, u"action"_s).value_or(QString());
        if (const std::optional<SafariElement> stored = storedElement(job)) {
            QString line = u"Element: "_s + elementName(*stored) + u" ("_s + stored->kind + u')';
            if (stored->href)
                line += u"\nLink: "_s + *stored->href;
            parts << line;
            if (stored->login == true)
                parts << u"This is part of a sign-in form."_s;
        }
        if (const auto text = optionalString(job, u"text"_s))
            parts << u"Text, replacing what the field holds now:\n"_s + PerceivedText::prefix(*text, 2000);
        detail.detail = parts.join(u"\n\n"_s);
    }
    co_return detail;
}

QCoro::Task<JSONValue> SafariExecutor::run(const Job& job)
{
    // Copied before precheck, which overwrites the recorded address with the current one. Without
    // this copy there would be nothing to compare.
    const std::optional<QString> before = approvedURL(job);
    std::optional<ExecutorError> failure;
    try {
        QCoro::Task<void> checking = precheck(job);
        co_await std::move(checking);
    } catch (const ExecutorError& error) {
        failure = error;
    }
    if (failure) {
        forget(job);
        throw *failure;
    }
    const std::optional<QString> now = approvedURL(job);
    // Origins are compared, not whole addresses: a tab that went from one article to another on
    // the same site still counts as approved, one that changed site does not. With no earlier
    // address the comparison is skipped and the approval test below decides.
    if (before && now && SafariControl::origin(*before) != SafariControl::origin(*now)) {
        forget(job);
        throw failed(u"That tab now shows a different site than the one approved, so nothing was done. Ask again."_s);
    }

    bool shown = false;
    {
        const std::lock_guard lock(m_lock);
        // erase returns 1 if the mark was there and removes it in the same step. One showing
        // therefore counts for one run, and two runs of the same id cannot both claim it.
        shown = m_shown.erase(job.id) > 0;
    }
    // A job that was not shown here and is not unattended has to earn its run from the
    // always-allow list.
    if (!shown && !AgentJobs::isUnattended(job)) {
        QCoro::Task<bool> confirming = mustConfirm(job);
        const bool confirm = co_await std::move(confirming);
        QCoro::Task<std::optional<QString>> keying = alwaysAllowKey(job);
        const std::optional<QString> key = co_await std::move(keying);
        // One of these is enough to refuse. A read on a host allowed for reading passes if the job
        // is not held; a page script fails twice, as it must be confirmed and has no key.
        if (confirm || job.isHeld() || !key || !m_alwaysAllowed->contains(job.kind, *key)) {
            forget(job);
            throw failed(approvalText);
        }
    }

    // Taken from the address the second check recorded. A tab list has none and gets the word
    // Safari.
    const QString site = (now ? SafariControl::host(*now) : std::nullopt).value_or(u"Safari"_s);
    try {
        QCoro::Task<JSONValue> performing = perform(job, site);
        JSONValue result = co_await std::move(performing);
        // Forgotten only after perform has finished, because its script branch still reads the
        // recorded address.
        forget(job);
        co_return result;
    } catch (const ExecutorError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = failed(AgentJobs::messageOf(error));
    }
    // Both handlers arrive here with failure set, so it can be dereferenced. The address is
    // dropped on this path as on the successful one.
    forget(job);
    throw *failure;
}

// Relies on run having made the checks and settled the approval. The site is taken by value, so
// the coroutine keeps its own copy while suspended.
QCoro::Task<JSONValue> SafariExecutor::perform(const Job& job, QString site)
{
    QString line;
    JSONValue result;
    if (job.kind == JobKind::macSafariTabs) {
        QCoro::Task<SafariTabList> listing = m_control->tabs();
        const SafariTabList list = co_await std::move(listing);
        line = u"Listed Safari tabs ("_s + QString::number(list.tabs.size()) + u')';
        result = jsonValue(list);
    } else if (job.kind == JobKind::macSafariOpen) {
        // Absent numbers become nullopt, but one that is present and malformed throws and is not
        // treated as absent.
        const std::optional<qint64> window = hasKey(job, u"window"_s) ? std::optional(tabNumber(job, u"window"_s)) : std::nullopt;
        const std::optional<qint64> tab = hasKey(job, u"tab"_s) ? std::optional(tabNumber(job, u"tab"_s)) : std::nullopt;
        QCoro::Task<SafariOpened> opening = m_control->open(requiredString(job, u"url"_s), window, tab);
        const SafariOpened opened = co_await std::move(opening);
        // The log line names the host and leaves out the full address, as do the other lines built
        // from site.
        line = u"Opened "_s + site + u" in Safari"_s;
        result = jsonValue(opened);
    } else if (job.kind == JobKind::macSafariRead) {
        QCoro::Task<SafariPageSnapshot> reading = m_control->read(tabNumber(job, u"window"_s), tabNumber(job, u"tab"_s));
        const SafariPageSnapshot snapshot = co_await std::move(reading);
        line = u"Read "_s + site + u" in Safari ("_s + QString::number(snapshot.elements.size()) + u" items)"_s;
        result = jsonValue(snapshot);
    } else if (job.kind == JobKind::macSafariAutofill) {
        const SafariAutoFillKind what = autoFillKind(job);
        QCoro::Task<SafariAutoFillResult> filling = m_control->appleAutoFill(tabNumber(job, u"window"_s), tabNumber(job, u"tab"_s),
            what, optionalString(job, u"snapshot"_s), optionalString(job, u"ref"_s));
        const SafariAutoFillResult opened = co_await std::move(filling);
        result = jsonValue(opened);
        line = what == SafariAutoFillKind::applePay ? u"Opened Apple Pay on "_s + site
                                                     : u"Opened "_s + SafariAutoFill::sheetName(what) + u" on "_s + site;
    } else if (job.kind == JobKind::macSafariEval) {
        // The approved origin travels with the script, since the tab can move to another site
        // between run's check and this call.
        const std::optional<QString> approved = approvedURL(job);
        const std::optional<QString> expectOrigin = approved ? SafariControl::origin(*approved) : std::nullopt;
        QCoro::Task<SafariEvalResult> running = m_control->eval(tabNumber(job, u"window"_s), tabNumber(job, u"tab"_s),
            requiredString(job, u"script"_s), expectOrigin);
        const SafariEvalResult ran = co_await std::move(running);
        line = u"Ran your AI agent's JavaScript on "_s + site;
        result = jsonValue(ran);
    } else {
        // What remains is an element action. The text may be absent here, as checkTarget has
        // already required it for fill and select on ordinary fields.
        const SafariAction action = safariAction(job);
        QCoro::Task<SafariActResult> acting = m_control->act(tabNumber(job, u"window"_s), tabNumber(job, u"tab"_s),
            requiredString(job, u"snapshot"_s), requiredString(job, u"ref"_s), action, optionalString(job, u"text"_s));
        const SafariActResult acted = co_await std::move(acting);
        line = AgentJobs::capitalised(toWire(action)) + u" on "_s + site;
        result = jsonValue(acted);
    }
    // Logged after the SafariControl call has returned, so an action that throws leaves no line
    // claiming it was done.
    QCoro::Task<void> logging = m_log->log(line);
    co_await std::move(logging);
    co_return result;
}

} // namespace tandrel
