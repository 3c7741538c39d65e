/*
 * Tracks what macOS lets the app do as three states, for accessibility, the local network and
 * control of the media apps, and asks for each. The ask methods set the state to asking before
 * they prompt, and refresh later reads where things stand without prompting for automation. Stored
 * defaults fill in for answers that cannot be read at the moment. The two longer requests are
 * coroutines that copy what they need and hold this object by QPointer, because it may be gone
 * when they resume. The setters emit only on a real change.
 */
#include "Tandrel/Permissions/MacPermissions.h"

#include "DeviceBridge/Async/Sleep.h"
#include "DeviceBridge/Async/Worker.h"
#include "MacBridge/AppleTV/AppleTVNetwork.h"
#include "MacKit/AppControl/AXBackend.h"
#include "Platform/Defaults.h"
#include "Platform/Workspace.h"
#include "Tandrel/Activity/ActivityLog.h"

#include <QPointer>

#include <algorithm>
#include <optional>

namespace tandrel {

namespace {

using Answer = AutomationPermission::State;

bool allAllowed(const std::vector<Answer>& answers)
{
    // An empty list counts as allowed, because all_of finds nothing that fails.
    return std::all_of(answers.begin(), answers.end(), [](Answer answer) { return answer == Answer::allowed; });
}

bool contains(const std::vector<Answer>& answers, Answer wanted)
{
    return std::find(answers.begin(), answers.end(), wanted) != answers.end();
}

} // namespace

MacPermissions::MacPermissions(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // Only status and sleep are filled in when left empty. The other parts are used without a null
    // test, so the caller must supply them.
    if (!m_parts.status)
        m_parts.status = &AutomationPermission::status;
    if (!m_parts.sleep) {
        m_parts.sleep = [](std::chrono::milliseconds duration, CancellationToken token) {
            return Async::sleep(duration, std::move(token));
        };
    }
}

std::vector<AutomationPermission::App> MacPermissions::mediaApps()
{
    std::vector<AutomationPermission::App> apps;
    for (const AutomationPermission::App& app : AutomationPermission::apps()) {
        if (AppleServices::macMedia().contains(app.service))
            apps.push_back(app);
    }
    return apps;
}

QString MacPermissions::refusalText(const AutomationPermission::App& app, const QString& appName)
{
    return AppleServices::title(app.service) + QStringLiteral(": macOS doesn't let ") + appName + QStringLiteral(" control ")
        + app.name + QStringLiteral(". Allow it in System Settings, Privacy & Security, Automation.");
}

void MacPermissions::refresh()
{
    // Without trust the person may simply not have answered yet, so asking is kept. An earlier
    // allowed falls back to notAsked once the trust is withdrawn.
    if (m_parts.accessibility->isTrusted())
        setAccessibility(State::allowed);
    else
        setAccessibility(m_accessibility == State::asking ? State::asking : State::notAsked);
    // A missing flag changes nothing here, so a request under way stays at asking.
    if (m_parts.defaults->boolValue(localNetworkAskedKey).value_or(false))
        setLocalNetwork(State::asked);
    // A running requestAutomation sets the final state itself; a check in between would end asking
    // too early.
    if (m_automation != State::asking)
        setAutomation(checkAutomation(false));
}

void MacPermissions::askAccessibility()
{
    // No answer comes back from the request, so the state stays at asking until a refresh finds
    // the trust given.
    setAccessibility(State::asking);
    m_parts.accessibility->requestTrust();
}

QCoro::Task<void> MacPermissions::askLocalNetwork()
{
    const QPointer<MacPermissions> self(this);
    setLocalNetwork(State::asking);
    // These copies keep the network and the defaults alive through the wait, even if this object
    // is deleted meanwhile.
    const std::shared_ptr<AppleTVNetwork> network = m_parts.network;
    const std::shared_ptr<Defaults> defaults = m_parts.defaults;
    try {
        // What it finds does not matter: the browse is what makes macOS ask.
        QCoro::Task<QList<AppleTVDevice>> browsing = network->discover(browseSeconds);
        co_await std::move(browsing);
    } catch (...) {
        // A browse that fails has still made macOS ask, which is all it was for.
    }
    // Written even when this object is gone, so that a later refresh still reports asked.
    defaults->setValue(localNetworkAskedKey, true);
    if (self)
        self->setLocalNetwork(State::asked);
}

QCoro::Task<void> MacPermissions::requestAutomation(ActivityLog& log)
{
    const QPointer<MacPermissions> self(this);
    const QPointer<ActivityLog> logged(&log);
    setAutomation(State::asking);
    setAutomationNote(QString());
    // Copied because the loop goes on using the parts after each wait, when the member may no
    // longer exist.
    const Parts parts = m_parts;
    std::vector<Answer> answers;
    QStringList missing;
    QStringList unanswered;
    for (const AutomationPermission::App& app : mediaApps()) {
        // Both facts are taken before the launch below, so an app started here does not count as
        // one that was already running.
        const std::optional<QString> path = parts.workspace->applicationPath(app.bundleId);
        const std::vector<Workspace::App> running = parts.workspace->runningApps();
        const bool runs = std::any_of(running.begin(), running.end(), [&](const Workspace::App& each) { return each.bundleId == app.bundleId; });
        std::optional<qint64> launched;
        // An app that is not running gives no answer, so it is started hidden and given time to
        // settle. Without a path it cannot be started and is asked as it is.
        if (parts.status(app.bundleId, false) == Answer::appNotRunning) {
            if (path) {
                launched = parts.workspace->launchHidden(*path);
                QCoro::Task<bool> settling = parts.sleep(launchSettles, CancellationToken());
                co_await std::move(settling);
            }
        }
        QCoro::Task<Answer> asking = askAutomationPermission(parts.status, app.bundleId);
        const Answer answer = co_await std::move(asking);
        // Quits only an app that was started here. It comes before the test of self, or the hidden
        // app would be left running when this object is gone.
        if (launched)
            parts.workspace->terminate(*launched);
        if (!self)
            co_return;
        answers.push_back(answer);
        if (answer == Answer::denied && logged)
            logged->add(ActivityLog::Kind::setting, refusalText(app, parts.appName));
        // An app that runs without a known path is not missing. Its answer was kept above in
        // either case, so a missing app that answers appNotRunning still keeps the result from
        // being allowed.
        if (!path && !runs)
            missing << app.name;
        else if (answer != Answer::allowed && answer != Answer::denied)
            unanswered << app.name;
    }
    const bool allowed = allAllowed(answers);
    parts.defaults->setValue(automationAllowedKey, allowed);
    // One denial outweighs everything else. Two apps allowed and one unanswered give notAsked, and
    // the note then tells which app it was.
    self->setAutomation(allowed ? State::allowed : contains(answers, Answer::denied) ? State::denied : State::notAsked);
    self->setAutomationNote(unaskedText(missing, unanswered));
}

QString MacPermissions::unaskedText(const QStringList& missing, const QStringList& unanswered)
{
    const auto names = [](const QStringList& apps) {
        // One name stands alone, two become "A and B", and for three mid takes the first two,
        // which gives "A, B and C".
        return apps.size() < 2 ? apps.join(QString()) : apps.mid(0, apps.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + apps.last();
    };
    QStringList sentences;
    if (!missing.isEmpty())
        sentences << names(missing) + (missing.size() == 1 ? QStringLiteral(" isn't") : QStringLiteral(" aren't")) + QStringLiteral(" on this Mac.");
    if (!unanswered.isEmpty())
        sentences << QStringLiteral("This Mac couldn't ask macOS about ") + names(unanswered) + QStringLiteral(".");
    return sentences.join(u' ');
}

MacPermissions::State MacPermissions::checkAutomation(bool ask)
{
    std::vector<Answer> answers;
    for (const AutomationPermission::App& app : mediaApps())
        answers.push_back(m_parts.status(app.bundleId, ask));
    // Only a definite result, all allowed or one denied, is stored. The unclear cases below leave
    // the stored answer as it was.
    if (allAllowed(answers)) {
        m_parts.defaults->setValue(automationAllowedKey, true);
        return State::allowed;
    }
    if (contains(answers, Answer::denied)) {
        m_parts.defaults->setValue(automationAllowedKey, false);
        return State::denied;
    }
    // An app that can still be asked outranks the stored answer, which is used only when the rest
    // are allowed or not running.
    if (contains(answers, Answer::notAsked) || contains(answers, Answer::unknown))
        return State::notAsked;
    // Allowed, and apps that are not running: their last definite answer stands in.
    return m_parts.defaults->boolValue(automationAllowedKey).value_or(false) ? State::allowed : State::notAsked;
}

void MacPermissions::setAccessibility(State state)
{
    if (m_accessibility == state)
        return;
    m_accessibility = state;
    emit accessibilityChanged();
}

void MacPermissions::setLocalNetwork(State state)
{
    if (m_localNetwork == state)
        return;
    m_localNetwork = state;
    emit localNetworkChanged();
}

void MacPermissions::setAutomationNote(const QString& note)
{
    if (note == m_automationNote)
        return;
    m_automationNote = note;
    emit automationNoteChanged();
}

void MacPermissions::setAutomation(State state)
{
    if (m_automation == state)
        return;
    m_automation = state;
    emit automationChanged();
}

QCoro::Task<AutomationPermission::State> askAutomationPermission(MacPermissions::Status status, QString bundleId)
{
    // Asking can block until the person answers the prompt, so it runs on a worker. The lambda
    // owns its function and bundle ID and needs nothing from the caller while it waits.
    QCoro::Task<AutomationPermission::State> asking
        = Async::onWorker([status = std::move(status), bundleId = std::move(bundleId)] { return status(bundleId, true); });
    co_return co_await std::move(asking);
}

} // namespace tandrel
