/*
 * Runs the app-control jobs behind a chain of checks and words what the person is asked to
 * approve. run repeats precheck, resolves the named app, settles whether the job may go ahead
 * without a new approval, then hands it to perform, which calls UIControl and logs one line.
 * describe and run share the set of shown job ids: describe adds an id under the lock and run
 * takes it out, so an approved run needs describe to have come first. The wording methods read the
 * same arguments but put a default in place of steps that do not parse.
 */
#include "MacBridge/AppControl/AppControlExecutor.h"

#include "DeviceBridge/Async/Sleep.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Pipeline/AlwaysAllowStore.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Framework/AgentJobs.h"
#include "MacBridge/Framework/RequiredString.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/JSONValues.h"
#include "MacKit/Scripts/ScriptGuard.h"

#include <QDateTime>

#include <chrono>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

using AgentJobs::capitalised;
using AgentJobs::isUnattended;
using AgentJobs::messageOf;

namespace {

const QString approvalText = u"This needs your approval on this Mac. Ask again, and approve it here."_s;

// Points into job.args, so the result is valid no longer than the job itself; null when the key is
// absent.
const JSONValue* argument(const Job& job, const QString& key)
{
    const auto found = job.args.find(key);
    return found == job.args.end() ? nullptr : &found->second;
}

// An absent argument and one that is not a string look the same to callers: both give none.
std::optional<QString> optionalString(const Job& job, const QString& key)
{
    const JSONValue* value = argument(job, key);
    return value ? value->stringValue() : std::nullopt;
}

std::chrono::milliseconds milliseconds(double seconds)
{
    // Rounds to the nearest millisecond, so 0.25 becomes 250. Negative seconds become zero, and so
    // does NaN, because std::max returns its first argument when the comparison is false; swapping
    // the two arguments would lose that.
    return std::chrono::milliseconds(qint64(std::llround(std::max(0.0, seconds) * 1000)));
}

// The wait handed to single actions. It takes no token, so the person's stop does not cut it
// short.
QCoro::Task<void> plainSleep(double seconds)
{
    co_await Async::sleep(milliseconds(seconds));
}

// A session's wait, which the person's stop ends early and silently.
QCoro::Task<void> stoppableSleep(double seconds, CancellationToken token)
{
    co_await Async::sleep(milliseconds(seconds), token);
}

// Each phrase ends in a space, since text() appends the target directly. An action that is absent
// or unknown is worded as a press.
QString verbOf(const std::optional<UIAction>& action)
{
    // There is no default case, so a compiler that checks enum switches can point out a UIAction
    // added later without a phrase.
    switch (action.value_or(UIAction::press)) {
    case UIAction::press:
        return u"Let your AI agent press "_s;
    case UIAction::type:
        return u"Let your AI agent replace the text in "_s;
    case UIAction::focus:
        return u"Let your AI agent move focus to "_s;
    case UIAction::select:
        return u"Let your AI agent select "_s;
    case UIAction::scrollIntoView:
        return u"Let your AI agent scroll to "_s;
    case UIAction::increment:
    case UIAction::decrement:
        return u"Let your AI agent change "_s;
    case UIAction::showMenu:
        return u"Let your AI agent open the menu of "_s;
    }
    return {};
}

std::vector<std::optional<QString>> storedTexts(const UISnapshotStore& store, const Job& job)
{
    // Missing arguments are looked up as empty strings rather than refused here; precheck is where
    // they are required.
    return store.texts(optionalString(job, u"snapshot"_s).value_or(QString()), optionalString(job, u"ref"_s).value_or(QString()));
}

} // namespace

AppControlExecutor::AppControlExecutor(std::shared_ptr<UIControl> control, std::shared_ptr<AlwaysAllowStore> alwaysAllowed,
    std::optional<QString> ownBundleId, std::shared_ptr<ActionLogger> log, StopToken stopToken, UIControl::Clock now)
    : m_control(std::move(control))
    , m_alwaysAllowed(std::move(alwaysAllowed))
    , m_ownBundleId(std::move(ownBundleId))
    , m_log(std::move(log))
    , m_stopToken(std::move(stopToken))
    , m_now(std::move(now))
{
}

double AppControlExecutor::systemClock()
{
    // Whole milliseconds become fractional seconds: 1500 gives 1.5.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

std::vector<JobKind> AppControlExecutor::kinds() const
{
    // perform names three of these kinds and treats whatever is left as macUIAct, so a kind added
    // here needs its own branch there and in text().
    return { JobKind::macUIRead, JobKind::macUIAct, JobKind::macUIScreenshot, JobKind::macUISteps };
}

QStringList AppControlExecutor::capabilities() const
{
    return { u"mac.ui"_s, u"mac.ui.screen"_s };
}

QString AppControlExecutor::appKey(const UIApp& app)
{
    // The one key for an app: run looks it up in the always-allow store, alwaysAllowKey offers it
    // for storing and perform passes it to UIControl. Stored decisions stop matching if its form
    // changes.
    return app.bundleId.value_or(app.name);
}

UIAction AppControlExecutor::action(const Job& job)
{
    if (const auto text = optionalString(job, u"action"_s)) {
        if (const auto parsed = fromWire<UIAction>(*text))
            return *parsed;
    }
    // A missing action and an unknown one both end here. The list is built from allUIActions, so
    // the message follows the enum.
    QStringList names;
    for (const UIAction known : allUIActions())
        names.append(toWire(known));
    throw ExecutorError(u"Unknown action. Use one of: "_s + names.join(u", "_s) + u"."_s, ErrorCode::failed);
}

std::vector<UIStep> AppControlExecutor::steps(const Job& job)
{
    const JSONValue* value = argument(job, u"steps"_s);
    if (!value || !value->array())
        throw ExecutorError(u"“steps” is required: a list of steps."_s, ErrorCode::invalidInput);
    try {
        // The parse error is turned into an ExecutorError because text() and approvalDetail()
        // catch that type alone when they word a job with bad steps.
        return UISteps::parse(*value->array());
    } catch (const ActionError& error) {
        throw ExecutorError(error.message(), ErrorCode::invalidInput);
    }
}

// Turns the "app" argument into a running job's app, or throws with a code that tells the cases
// apart: permissionNeeded, notFound or blocked. precheck, run, alwaysAllowKey and isBrowser all
// come through here, so none of them can get an app that the guard refuses.
QCoro::Task<UIApp> AppControlExecutor::resolve(const Job& job) const
{
    const QString text = requiredString(job, u"app"_s);
    UIBackend& backend = m_control->backend();
    // Asked before the search, so a missing permission is reported as such and not as an app that
    // was not found.
    if (!backend.isTrusted()) {
        throw ExecutorError(u"This Mac app doesn't have the Accessibility permission. The user can give it in System Settings, Privacy & Security, Accessibility."_s,
            ErrorCode::permissionNeeded);
    }
    std::optional<QString> missing;
    UIApp app;
    try {
        QCoro::Task<UIApp> finding = backend.findApp(text);
        app = co_await std::move(finding);
    } catch (const std::exception& error) {
        // Whatever findApp throws as a std::exception keeps its message and becomes notFound
        // below.
        missing = messageOf(error);
    }
    if (missing)
        throw ExecutorError(*missing, ErrorCode::notFound);
    // The guard judges the app that was found, not the text the agent sent, so another spelling of
    // the same app gets the same verdict.
    if (const std::optional<QString> refusal = guard().refusal(app))
        throw ExecutorError(*refusal, ErrorCode::blocked);
    co_return app;
}

// Goes from the switch to the app to the arguments, and throws at the first thing that fails. It
// changes nothing, so it can run before the person is asked and again at the start of run.
QCoro::Task<void> AppControlExecutor::precheck(const Job& job)
{
    if (!ScriptSwitches::store()->isOn(ScriptSwitches::Key::appControl))
        throw ExecutorError(u"App control is turned off on this Mac. Only the user can turn it on, in the app's settings on this Mac."_s, ErrorCode::failed);
    QCoro::Task<UIApp> resolving = resolve(job);
    const UIApp app = co_await std::move(resolving);
    if (job.kind == JobKind::macUISteps) {
        // Parsed for its exceptions alone; the list is dropped here and parsed again in perform.
        steps(job);
    } else if (job.kind == JobKind::macUIAct) {
        const UIAction wanted = action(job);
        const QString snapshot = requiredString(job, u"snapshot"_s);
        const QString ref = requiredString(job, u"ref"_s);
        try {
            // Called for its exceptions too: an ActionError about this snapshot, element, app and
            // action ends the job before it is approved or started.
            m_control->snapshots().target(snapshot, ref, app, wanted);
        } catch (const ActionError& error) {
            throw ExecutorError(error.message(), ErrorCode::failed);
        }
    }
}

// Tells whether an always-allow entry is not enough for this job. A session of steps always needs
// the person, reading and screenshots do not, and an action does when the words of the control it
// presses or selects are judged consequential.
QCoro::Task<bool> AppControlExecutor::mustConfirm(const Job& job)
{
    if (job.kind == JobKind::macUISteps)
        co_return true;
    if (job.kind != JobKind::macUIAct)
        co_return false;
    const std::optional<UIAction> wanted = fromWire<UIAction>(optionalString(job, u"action"_s).value_or(QString()));
    // An empty optional differs from both values, so an unknown action also leaves here with
    // false; action() in precheck is what rejects it.
    if (wanted != UIAction::press && wanted != UIAction::select)
        co_return false;
    // The words kept with the snapshot come first: if they already decide, the other app is not
    // read.
    if (UIGuard::isConsequential(storedTexts(m_control->snapshots(), job)))
        co_return true;
    // The control may have changed its words since the snapshot, so its present ones are judged as
    // well. Without a handle there is no live control to read, and the stored words decide alone.
    const std::optional<UIHandle> handle = m_control->snapshots().handle(optionalString(job, u"snapshot"_s).value_or(QString()),
        optionalString(job, u"ref"_s).value_or(QString()));
    if (!handle)
        co_return false;
    QCoro::Task<std::array<std::optional<QString>, 3>> reading = m_control->backend().liveTexts(*handle);
    const std::array<std::optional<QString>, 3> live = co_await std::move(reading);
    co_return UIGuard::isConsequential({ live.begin(), live.end() });
}

QCoro::Task<JSONValue> AppControlExecutor::run(const Job& job)
{
    // Checked again here, as the switch, the permission or the snapshot can change between the
    // first check and the run.
    QCoro::Task<void> checking = precheck(job);
    co_await std::move(checking);
    // precheck returns no app, so it is resolved a second time for the steps below.
    QCoro::Task<UIApp> resolving = resolve(job);
    const UIApp app = co_await std::move(resolving);
    bool shown = false;
    {
        const std::lock_guard lock(m_lock);
        // erase returns 1 the first time and 0 after that, so one description covers one run: the
        // same id run again counts as not shown. The block ends the lock before the next co_await,
        // which keeps the mutex from being held while the coroutine is suspended.
        shown = m_shown.erase(job.id) > 0;
    }
    if (!shown && !isUnattended(job)) {
        QCoro::Task<bool> confirming = mustConfirm(job);
        const bool confirm = co_await std::move(confirming);
        // Reached when the job was neither shown here nor is unattended. It then needs all three:
        // no consequential control, not held, and an always-allow entry. A plain macUIRead of an
        // app with an entry passes; the same read without one is refused with approvalText.
        if (confirm || job.isHeld() || !m_alwaysAllowed->contains(job.kind, appKey(app)))
            throw ExecutorError(approvalText, ErrorCode::failed);
    }
    // An act that no one approved here runs on an always-allow entry: it re-reads a pressed or
    // selected control's words before it acts.
    const std::optional<bool> mustAsk = shown || isUnattended(job) ? std::nullopt : std::optional(false);

    // Handlers are tried in order, so the one for std::exception stays last; placed earlier it
    // would also take types derived from it and their own error codes would be lost.
    std::optional<ExecutorError> failure;
    try {
        QCoro::Task<JSONValue> performing = perform(job, app, mustAsk);
        // The await has to stand inside the try: returning the task unawaited would carry
        // exceptions from perform past these handlers.
        co_return co_await std::move(performing);
    } catch (const ExecutorError& error) {
        failure = error;
    } catch (const ScriptGuard::Refusal& refusal) {
        failure = ExecutorError(refusal.reason(), ErrorCode::blocked);
    } catch (const std::exception& error) {
        failure = ExecutorError(messageOf(error), ErrorCode::failed);
    }
    throw *failure;
}

// Does the job and then logs it; a throw on the way skips the log line. job is a reference and
// must outlive the task, while app is copied into the coroutine. mustAsk matters to single actions
// alone; the other kinds ignore it.
QCoro::Task<JSONValue> AppControlExecutor::perform(const Job& job, UIApp app, std::optional<bool> mustAsk)
{
    const QString key = appKey(app);
    const std::optional<QString> window = optionalString(job, u"window"_s);
    QString line;
    JSONValue result;
    if (job.kind == JobKind::macUIScreenshot) {
        QCoro::Task<UIScreenshot> picturing = m_control->screenshot(key, guard());
        const UIScreenshot shot = co_await std::move(picturing);
        line = u"Took a screenshot of "_s + app.name + u" ("_s + QString::number(shot.width) + u'×' + QString::number(shot.height) + u')';
        result = jsonValue(shot);
    } else if (job.kind == JobKind::macUISteps) {
        // Taken now: a stop that comes while the session runs ends it, one that came before does not.
        const CancellationToken stop = m_stopToken();
        // Both lambdas hold their own copy of the token: one ends a wait early, the other lets the
        // session ask between waits whether it was stopped.
        QCoro::Task<UIStepsResult> running = m_control->runSteps(key, window, steps(job), guard(), m_now,
            [stop](double seconds) { return stoppableSleep(seconds, stop); }, [stop] { return stop.isCancelled(); });
        const UIStepsResult session = co_await std::move(running);
        // Reads, for example, "Ran 3 of 5 steps in Notes (stopped early)".
        line = u"Ran "_s + QString::number(session.completed) + u" of "_s + QString::number(session.total) + u" steps in "_s + app.name
            + (session.stopped ? u" (stopped early)"_s : QString());
        result = jsonValue(session);
    } else if (job.kind == JobKind::macUIRead) {
        QCoro::Task<UISnapshot> reading = m_control->read(key, window, guard());
        const UISnapshot snapshot = co_await std::move(reading);
        line = u"Read the window of "_s + app.name + u" ("_s + QString::number(snapshot.elements.size()) + u" items)"_s;
        result = jsonValue(snapshot);
    } else {
        const UIAction wanted = action(job);
        QCoro::Task<UIActResult> acting = m_control->act(key, requiredString(job, u"snapshot"_s), requiredString(job, u"ref"_s), wanted,
            optionalString(job, u"text"_s), guard(), mustAsk, plainSleep);
        const UIActResult acted = co_await std::move(acting);
        line = capitalised(toWire(wanted)) + u" in "_s + app.name;
        result = jsonValue(acted);
    }
    // Logged after the action has returned, so the line can carry its outcome, such as the
    // picture's size or the number of items.
    QCoro::Task<void> logging = m_log->log(line);
    co_await std::move(logging);
    co_return result;
}

// The mark makes run skip its own approval check for this id, so call this where the person is
// being asked. For the same words without that effect there is runningLine.
QCoro::Task<QString> AppControlExecutor::describe(const Job& job)
{
    {
        const std::lock_guard lock(m_lock);
        m_shown.insert(job.id);
    }
    co_return text(job);
}

QCoro::Task<std::optional<QString>> AppControlExecutor::runningLine(const Job& job)
{
    co_return text(job);
}

// Works from the arguments as sent and does not resolve the app, so it has words even when the
// permission is missing or the app is not running. With no "app" it says "an app".
QString AppControlExecutor::text(const Job& job) const
{
    const QString app = optionalString(job, u"app"_s).value_or(u"an app"_s);
    if (job.kind == JobKind::macUIRead)
        return u"Let your AI agent read what "_s + app + u" shows in its window"_s;
    if (job.kind == JobKind::macUIScreenshot)
        return u"Let your AI agent take a screenshot of "_s + app + u"'s window"_s;
    if (job.kind == JobKind::macUISteps) {
        std::size_t count = 0;
        // Steps that do not parse are worded as "0 steps"; precheck is what reports the error.
        try {
            count = steps(job).size();
        } catch (const ExecutorError&) {
        }
        return u"Let your AI agent do "_s + QString::number(count) + u" step"_s + (count == 1 ? QString() : u"s"_s) + u" in "_s + app;
    }
    QString target = u"a control"_s;
    const std::vector<std::optional<QString>> texts = storedTexts(m_control->snapshots(), job);
    // Names the target by the first stored text that is present, else by the raw ref, else as "a
    // control". With texts of none and "Send", a press in Mail reads: Let your AI agent press
    // “Send” in Mail.
    const auto first = std::find_if(texts.begin(), texts.end(), [](const auto& text) { return text.has_value(); });
    if (first != texts.end())
        target = u"“"_s + PerceivedText::prefix(**first, 80) + u"”"_s;
    else if (const auto ref = optionalString(job, u"ref"_s))
        target = *ref;
    return verbOf(fromWire<UIAction>(optionalString(job, u"action"_s).value_or(QString()))) + target + u" in "_s + app;
}

QCoro::Task<std::optional<QString>> AppControlExecutor::alwaysAllowKey(const Job& job)
{
    std::optional<QString> key;
    try {
        QCoro::Task<UIApp> resolving = resolve(job);
        // Built with appKey, as in run, so that the decision stored under it is found again.
        key = appKey(co_await std::move(resolving));
    } catch (...) {
        // An app that does not resolve has no key: the job is never always allowed.
    }
    co_return key;
}

QCoro::Task<bool> AppControlExecutor::isBrowser(const Job& job) const
{
    // An app that does not resolve gets no warning.
    bool browser = false;
    try {
        QCoro::Task<UIApp> resolving = resolve(job);
        browser = UIGuard::isBrowser(co_await std::move(resolving));
    } catch (...) {
        // As the comment above says.
    }
    co_return browser;
}

QCoro::Task<ApprovalDetail> AppControlExecutor::approvalDetail(const Job& job)
{
    const QString app = optionalString(job, u"app"_s).value_or(QString());
    ApprovalDetail detail;
    // The name is the agent's own text, not the resolved app's; it is empty when the argument is
    // missing.
    detail.apps.append(app);
    if (job.kind == JobKind::macUIScreenshot || job.kind == JobKind::macUIRead) {
        const bool screenshot = job.kind == JobKind::macUIScreenshot;
        QCoro::Task<bool> telling = isBrowser(job);
        const bool browser = co_await std::move(telling);
        detail.detail = screenshot
            ? u"Your AI agent will get a picture of "_s + app
                + u"'s front window only, not the rest of your screen. Anything visible in that window, including passwords shown in plain text, will be in the picture."_s
            : u"Your AI agent will see the buttons, fields and text in "_s + app + u"'s front window. Password fields are never read."_s;
        // Added for browsers because one always-allow decision then covers whichever site is in
        // front, not one fixed kind of content.
        if (browser) {
            detail.detail += u"\n\nThis is a web browser. If you always allow it, your AI agent can "_s + (screenshot ? u"see"_s : u"read"_s)
                + u" any site open in its front window, including your bank, without asking."_s;
        }
    } else if (job.kind == JobKind::macUISteps) {
        QStringList lines;
        // Steps that do not parse leave the list empty, so the person still gets the text around
        // it.
        try {
            lines = UISteps::describe(steps(job));
        } catch (const ExecutorError&) {
        }
        // The 3 and 2 minutes are plain words in this string, not taken from constants, so a
        // change to the session's limits has to be repeated here.
        detail.detail = u"In "_s + app + u" only, one step at a time, in this order:\n\n"_s + lines.join(u'\n')
            + u"\n\nIt stops at the first step that doesn't match, if another app comes to the front, or after 3 minutes. Password fields and fields for card numbers, codes or PINs are never touched. If Apple Pay, a passkey or Touch ID asks you to confirm, the session waits for you (up to 2 minutes) and never touches that sheet."_s;
    } else {
        QStringList parts;
        parts.append(u"Action: "_s + optionalString(job, u"action"_s).value_or(QString()));
        if (const auto text = optionalString(job, u"text"_s))
            parts.append(u"Text to type, replacing what the field holds now:\n"_s + PerceivedText::prefix(*text, 2000));
        detail.detail = parts.join(u"\n\n"_s);
    }
    co_return detail;
}

} // namespace tandrel
