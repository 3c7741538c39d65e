/*
 * Carries out reading, acting, screenshots and multi-step sessions on another app's interface.
 * Each of them passes `resolve`, which checks the Accessibility permission, finds the app and lets
 * the guard refuse it. A read records its walk as a snapshot; a later act names an element by
 * snapshot and reference, and that element is checked against the live app before anything is
 * done. A session needs no snapshot: it walks the app afresh and matches each step against the
 * nodes found. Acts and sessions both hold back while the person is using the target app.
 */
#include "MacKit/AppControl/UIControl.h"

#include "MacKit/Actions/ActionError.h"
#include "MacKit/AppControl/UIReading.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString allRan = u"All steps ran. Read the app again to see the result."_s;
const QString stoppedEarly = u"The session stopped early. Read the app again before trying anything else."_s;
// How often both session waits look again at the front app and at the stop signal.
constexpr double pollSeconds = 0.5;

// An ActionError carries its sentence as a QString; any other exception only has `what()`, read
// here as UTF-8.
QString messageOf(const std::exception& error)
{
    if (const auto* action = dynamic_cast<const ActionError*>(&error))
        return action->message();
    return QString::fromUtf8(error.what());
}

// Makes an absent text, an empty one and one of spaces compare equal.
QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

// The working state of one multi-step session; it lives as long as the call.
class StepSession {
public:
    StepSession(const UIControl& control, QString appText, std::optional<QString> window, UIGuard guard,
        UIControl::Clock now, UIControl::Sleep sleep, UIControl::Stopped stopped)
        : m_control(control)
        , m_appText(std::move(appText))
        , m_window(std::move(window))
        , m_guard(std::move(guard))
        , m_now(std::move(now))
        , m_sleep(std::move(sleep))
        , m_stopped(std::move(stopped))
    {
    }

    QCoro::Task<UIStepsResult> run(std::vector<UIStep> steps);

private:
    // Each gives the stop text when the session ends there.
    QCoro::Task<std::optional<QString>> step(const UIStep& step, int n);
    QCoro::Task<std::optional<QString>> waitForSheet(int n);
    // Waits while the person uses the app in front; `waited` says whether it polled at all.
    QCoro::Task<std::optional<QString>> waitForPerson(int n, bool& waited);
    // The person counts as being in the target app when it is the front app; whether they are
    // active is decided by the idle time in `waitForPerson`.
    bool isPerson(const std::optional<UIApp>& front) const { return front && front->pid == m_app.pid; }
    static bool isSheet(const std::optional<UIApp>& front, qint32 pid)
    {
        return front && front->pid != pid && UIGuard::isAppleSheet(*front);
    }
    QString stoppedText(int n) const
    {
        return u"Stopped before step "_s + QString::number(n)
            + u": AI agent control was stopped or paused on this Mac. Nothing more was done."_s;
    }
    QString overTime(int n) const
    {
        return u"Paused before step "_s + QString::number(n) + u" while you used "_s + m_app.name
            + u", and the session's 3-minute limit ran out. Nothing more was done."_s;
    }

    // Held by reference, so the UIControl must outlive the session.
    const UIControl& m_control;
    QString m_appText;
    std::optional<QString> m_window;
    UIGuard m_guard;
    UIControl::Clock m_now;
    UIControl::Sleep m_sleep;
    UIControl::Stopped m_stopped;
    // Start of the session's time limit. `waitForSheet` moves it forward by the length of each
    // prompt, so it is not always the real start.
    double m_start = 0;
    // Found again on each pass of `step`, so the process id compared with the front app is a
    // current one.
    UIApp m_app;
    UIStepsResult m_result;
};

QCoro::Task<UIStepsResult> StepSession::run(std::vector<UIStep> steps)
{
    // Read before the app is looked up, so the lookup counts against the session's time.
    m_start = m_now();
    // A failure here leaves `run` as an exception, because no step has begun; the same failure
    // inside `step` becomes a stop text that keeps the finished steps in the result.
    QCoro::Task<UIApp> resolving = m_control.resolve(m_appText, m_guard);
    m_app = co_await std::move(resolving);
    m_result.total = int(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int n = int(i + 1);
        std::optional<QString> stop;
        // The stop signal comes before the time limit and before the step itself, so a stopped
        // session does not even begin a wait step.
        if (m_stopped())
            stop = stoppedText(n);
        else if (m_now() - m_start > UISteps::maxSeconds)
            stop = u"Stopped before step "_s + QString::number(n) + u": the session's 3-minute limit ran out."_s;
        else if (steps[i].isWait()) {
            QCoro::Task<void> waiting = m_sleep(steps[i].seconds.value_or(0));
            co_await std::move(waiting);
        } else {
            // `step` takes its argument by reference; `steps` lives in this coroutine's frame and
            // stays there while the call is awaited.
            QCoro::Task<std::optional<QString>> running = step(steps[i], n);
            stop = co_await std::move(running);
        }
        if (stop) {
            m_result.stopped = std::move(stop);
            break;
        }
        // Reached only by a step that finished. With three steps and a stop at the second, the
        // result has total 3, completed 1 and one listed step.
        m_result.steps.push_back({ n, steps[i].action, steps[i].isWait() ? std::nullopt : steps[i].target });
    }
    m_result.app = m_app.name;
    m_result.completed = int(m_result.steps.size());
    m_result.note = m_result.stopped ? stoppedEarly : allRan;
    co_return m_result;
}

// Runs one acting step: resolve the app, wait out system prompts and the person, walk and match,
// check the element, then perform. The order matters, since each wait can last long enough for the
// window to change; the match is therefore made after the waits and thrown away if the person came
// back meanwhile. An empty result means the step was done.
QCoro::Task<std::optional<QString>> StepSession::step(const UIStep& step, int n)
{
    const QString before = u"Stopped before step "_s + QString::number(n) + u": "_s;
    const QString at = u"Stopped at step "_s + QString::number(n) + u": "_s;
    const UIAction action = *fromWire<UIAction>(step.action);
    // Each pass starts over from `resolve`, because the app may have quit or restarted during a
    // wait.
    for (int rematches = 0;; ++rematches) {
        // Set in the handlers and turned into a stop text after them, so a failure ends the
        // session without losing the record of earlier steps.
        std::optional<QString> failure;
        try {
            QCoro::Task<UIApp> resolving = m_control.resolve(m_appText, m_guard);
            m_app = co_await std::move(resolving);
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        if (failure)
            co_return before + *failure;

        // Prompts are waited for first; the person may turn to the app once the prompt is gone,
        // which the next wait then sees.
        QCoro::Task<std::optional<QString>> sheet = waitForSheet(n);
        if (auto stop = co_await std::move(sheet))
            co_return stop;
        bool waited = false;
        QCoro::Task<std::optional<QString>> person = waitForPerson(n, waited);
        if (auto stop = co_await std::move(person))
            co_return stop;
        // A session never opens a menu: it would draw on the person's screen.
        if (action == UIAction::showMenu)
            co_return at + UIGuard::noMenuInBackground(m_app.name);

        UINodeInfo node;
        try {
            QCoro::Task<UIWalk> walking = m_control.backend().walkWindow(m_app, m_window, UIControl::maxNodes, UIControl::maxDepth);
            const UIWalk walk = co_await std::move(walking);
            node = UISteps::match(step, walk.nodes);
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        if (failure)
            co_return at + *failure;
        // Asked of the live element, since the walk is already slightly old and a field may have
        // become a secure one.
        QCoro::Task<bool> checking = m_control.backend().stillSafe(node.handle);
        if (!co_await std::move(checking))
            co_return at + u"that control is gone or is now a password field."_s;

        // The person used the app after the match: the window may have changed, so match again.
        QCoro::Task<std::optional<QString>> again = waitForPerson(n, waited);
        if (auto stop = co_await std::move(again))
            co_return stop;
        if (waited) {
            // Passes are numbered from 0, so the sixth interrupted match ends the step instead of
            // looping on.
            if (rematches == 5)
                co_return at + m_app.name + u" kept coming to the front while the step was being matched."_s;
            continue;
        }

        // The last look at the stop signal before the app is touched; walking and checking may
        // have taken a while since the previous one.
        if (m_stopped())
            co_return stoppedText(n);
        try {
            // Only a typing step hands its text on; for other actions a text given with the step
            // is dropped.
            QCoro::Task<void> performing = m_control.backend().perform(action, node.handle,
                action == UIAction::type ? step.text : std::nullopt);
            co_await std::move(performing);
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        if (failure)
            co_return at + *failure;
        co_return std::nullopt;
    }
}

// Polls while a system prompt from another process is in front, until it goes, the session is
// stopped or the wait reaches its limit. Without a prompt it returns at once and counts nothing.
QCoro::Task<std::optional<QString>> StepSession::waitForSheet(int n)
{
    QCoro::Task<std::optional<UIApp>> asking = m_control.backend().frontmostApp();
    std::optional<UIApp> front = co_await std::move(asking);
    if (!isSheet(front, m_app.pid))
        co_return std::nullopt;
    const double promptStart = m_now();
    // Any such prompt keeps the wait going, so a second one that directly follows the first shares
    // its time limit.
    while (isSheet(front, m_app.pid) && m_now() - promptStart < UISteps::maxSheetWait) {
        if (m_stopped())
            co_return stoppedText(n);
        QCoro::Task<void> waiting = m_sleep(pollSeconds);
        co_await std::move(waiting);
        QCoro::Task<std::optional<UIApp>> again = m_control.backend().frontmostApp();
        front = co_await std::move(again);
    }
    // Time spent waiting for a system prompt is the person's, not the session's.
    m_start += m_now() - promptStart;
    // A prompt still in front after the loop means the limit was reached; `front` then has a
    // value, so its name can be read.
    if (isSheet(front, m_app.pid))
        co_return u"Stopped before step "_s + QString::number(n) + u": "_s + front->name
            + u" was still waiting for the user after 2 minutes."_s;
    // Counts only prompts that went away in time; a stop or a timeout returns earlier.
    ++m_result.sheetWaits;
    co_return std::nullopt;
}

// Returns without a stop once the target app is no longer in front or the person has been idle
// long enough. Unlike a prompt, this wait uses up the session's time, so it cannot go on forever.
// The caller uses `waited` to decide whether its match is still good.
QCoro::Task<std::optional<QString>> StepSession::waitForPerson(int n, bool& waited)
{
    waited = false;
    for (;;) {
        QCoro::Task<std::optional<UIApp>> asking = m_control.backend().frontmostApp();
        const std::optional<UIApp> front = co_await std::move(asking);
        if (!isPerson(front))
            co_return std::nullopt;
        QCoro::Task<std::optional<double>> idling = m_control.backend().inputIdleSeconds();
        const std::optional<double> idle = co_await std::move(idling);
        // An unknown idle time counts as the person being active, so only the app leaving the
        // front ends the wait normally.
        if (idle && *idle >= UIGuard::takenWithinSeconds)
            co_return std::nullopt;
        // One continuous wait counts once.
        if (!waited)
            ++m_result.personWaits;
        waited = true;
        if (m_now() - m_start > UISteps::maxSeconds)
            co_return overTime(n);
        if (m_stopped())
            co_return stoppedText(n);
        QCoro::Task<void> waiting = m_sleep(pollSeconds);
        co_await std::move(waiting);
    }
}

} // namespace

UIControl::UIControl(std::shared_ptr<UIBackend> backend, std::shared_ptr<WindowCapturer> capturer,
    std::shared_ptr<UISnapshotStore> snapshots)
    : m_backend(std::move(backend))
    , m_capturer(std::move(capturer))
    , m_snapshots(std::move(snapshots))
{
}

// Gate for everything done to an app. The permission is checked before the lookup, so its absence
// is reported as such and not as an app that was not found. A refusal by the guard is thrown as an
// ActionError, so a returned app has passed it.
QCoro::Task<UIApp> UIControl::resolve(QString app, UIGuard guard) const
{
    if (!m_backend->isTrusted())
        throw ActionError(u"This Mac app doesn't have the Accessibility permission. The user can give it in System Settings, Privacy & Security, Accessibility."_s);
    QCoro::Task<UIApp> finding = m_backend->findApp(std::move(app));
    UIApp found = co_await std::move(finding);
    if (const std::optional<QString> refusal = guard.refusal(found))
        throw ActionError(*refusal);
    co_return found;
}

QCoro::Task<UISnapshot> UIControl::read(QString app, std::optional<QString> window, UIGuard guard) const
{
    QCoro::Task<UIApp> resolving = resolve(std::move(app), std::move(guard));
    const UIApp resolved = co_await std::move(resolving);
    QCoro::Task<UIWalk> walking = m_backend->walkWindow(resolved, std::move(window), maxNodes, maxDepth);
    const UIWalk walk = co_await std::move(walking);
    // The window handle goes into the snapshot along with the nodes, so that `act` can later check
    // that the element is still in the window that was read.
    co_return m_snapshots->record(resolved, UIReading::cut(walk.window, 300), walk.nodes, walk.truncated, walk.windowHandle, walk.windows);
}

// Acts on an element from an earlier read. The snapshot gives the handle and what it looked like
// then; after waiting for the person, the live element must be readable, the same control and in
// the same window. These checks come after the wait because the person may have changed the window
// during it. Any failed check throws before `perform`.
QCoro::Task<UIActResult> UIControl::act(QString app, QString snapshot, QString ref, UIAction action,
    std::optional<QString> text, UIGuard guard, std::optional<bool> mustAsk, Sleep sleep) const
{
    QCoro::Task<UIApp> resolving = resolve(std::move(app), std::move(guard));
    const UIApp resolved = co_await std::move(resolving);
    const UISnapshotStore::Target target = m_snapshots->target(snapshot, ref, resolved, action);

    // The person is using the app in front: give them a moment, then leave it alone.
    for (double waited = 0;;) {
        QCoro::Task<std::optional<UIApp>> asking = m_backend->frontmostApp();
        const std::optional<UIApp> front = co_await std::move(asking);
        if (!front || front->pid != resolved.pid)
            break;
        QCoro::Task<std::optional<double>> idling = m_backend->inputIdleSeconds();
        const std::optional<double> idle = co_await std::move(idling);
        if (idle && *idle >= UIGuard::takenWithinSeconds)
            break;
        if (waited >= UIGuard::actWaitSeconds)
            throw ActionError(UIGuard::inUse(resolved.name));
        QCoro::Task<void> waiting = sleep(0.5);
        co_await std::move(waiting);
        waited += 0.5;
    }

    QCoro::Task<bool> checking = m_backend->stillSafe(target.handle);
    if (!co_await std::move(checking))
        throw ActionError(quotedInput(ref) + u" is gone or is now a password field. Read the app again."_s);
    QCoro::Task<std::optional<UIIdentity>> identifying = m_backend->liveIdentity(target.handle);
    const std::optional<UIIdentity> identity = co_await std::move(identifying);
    // A backend that gives no identity skips this check; the others still apply.
    if (identity && !isSameControl(target.role, target.texts, *identity))
        throw ActionError(quotedInput(ref) + u" no longer is the control the snapshot showed (the window changed). Nothing was done. Read the app again."_s);
    if (target.window) {
        QCoro::Task<bool> placing = m_backend->isInWindow(target.handle, *target.window);
        if (!co_await std::move(placing))
            throw ActionError(quotedInput(ref) + u" is no longer in the window that was read. Nothing was done. Read the app again."_s);
    }
    // True only when the caller said explicitly that no approval is needed; an empty `mustAsk`
    // skips the check, as true does. The live texts are read because a button may have been
    // relabelled since the snapshot, for example from Next to Send.
    if (mustAsk == false && (action == UIAction::press || action == UIAction::select)) {
        QCoro::Task<std::array<std::optional<QString>, 3>> reading = m_backend->liveTexts(target.handle);
        const std::array<std::optional<QString>, 3> live = co_await std::move(reading);
        if (UIGuard::isConsequential({ live.begin(), live.end() }))
            throw ActionError(quotedInput(ref) + u" now reads like Send, Delete, Buy or Unlock, so it needs your approval on this Mac. Read the app again and ask."_s);
    }
    // The opposite condition to the wait above: a menu is opened only when the app is known to be
    // in front. The front app is asked again since it may have changed during the checks.
    if (action == UIAction::showMenu) {
        QCoro::Task<std::optional<UIApp>> asking = m_backend->frontmostApp();
        const std::optional<UIApp> front = co_await std::move(asking);
        if (!front || front->pid != resolved.pid)
            throw ActionError(quotedInput(ref) + u": "_s + UIGuard::noMenuInBackground(resolved.name));
    }
    // Typing without a text passes an empty one, so the backend gets a text for each typing action
    // and none for other actions.
    QCoro::Task<void> performing = m_backend->perform(action, target.handle,
        action == UIAction::type ? std::optional(text.value_or(QString())) : std::nullopt);
    co_await std::move(performing);
    co_return UIActResult { true, ref, toWire(action), u"Read the app again to see what changed."_s };
}

QCoro::Task<UIScreenshot> UIControl::screenshot(QString app, UIGuard guard) const
{
    // A missing capturer is reported like a missing permission. This comes before `resolve`, so no
    // app is looked up when no picture could be taken.
    if (!m_capturer || !m_capturer->isAllowed())
        throw ActionError(u"This Mac app doesn't have the Screen Recording permission. The user can give it in System Settings, Privacy & Security, Screen & System Audio Recording."_s);
    QCoro::Task<UIApp> resolving = resolve(std::move(app), std::move(guard));
    const UIApp resolved = co_await std::move(resolving);
    QCoro::Task<WindowCapturer::Picture> capturing = m_capturer->capture(resolved, maxShotSide, maxShotBytes);
    const WindowCapturer::Picture picture = co_await std::move(capturing);
    // The capturer was given the same limit; checking here keeps it for any implementation. It
    // applies to the JPEG bytes, not to the Base64 text, which is a third longer: 3000 bytes
    // become 4000 characters.
    if (picture.jpeg.size() > maxShotBytes)
        throw ActionError(u"The screenshot of "_s + resolved.name + u" is too large to send."_s);
    co_return UIScreenshot { QString::fromLatin1(picture.jpeg.toBase64()), u"image/jpeg"_s, picture.width, picture.height,
        resolved.name, UIReading::cut(picture.window, 300) };
}

QCoro::Task<UIStepsResult> UIControl::runSteps(QString app, std::optional<QString> window, std::vector<UIStep> steps,
    UIGuard guard, Clock now, Sleep sleep, Stopped stopped) const
{
    // The session lives in this coroutine's frame, so `run` must be awaited here and not returned
    // as a task that would outlive it.
    StepSession session(*this, std::move(app), std::move(window), std::move(guard), std::move(now), std::move(sleep), std::move(stopped));
    QCoro::Task<UIStepsResult> running = session.run(std::move(steps));
    co_return co_await std::move(running);
}

// Compares role, title and label; `texts` holds the title at 0 and the label at 1, and a missing
// entry counts as empty. A stored "Save" without a label matches a live " Save " with an empty
// label, but not "Saved", nor the same title under another role.
bool UIControl::isSameControl(const QString& role, const std::vector<std::optional<QString>>& texts, const UIIdentity& live)
{
    const auto stored = [&](std::size_t i) { return i < texts.size() ? trimmedOrEmpty(texts[i]) : QString(); };
    return live.role == role && trimmedOrEmpty(live.title) == stored(0) && trimmedOrEmpty(live.label) == stored(1);
}

} // namespace tandrel
