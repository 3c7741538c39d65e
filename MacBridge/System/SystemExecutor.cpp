/*
 * Carries out the jobs about this Mac through a SystemBackend. run() lets precheck() refuse what
 * can't work, then perform() passes the job to one handler per kind, which reads the arguments
 * again with the same static readers. Actions that could cut off the answer go to later(), so the
 * job is answered before they happen and a failure shows up only in the log. describe() and
 * approvalDetail() word the same job for the person and put up with arguments that don't read. The
 * coroutines hold the job by reference, so it must outlive the task they return.
 */
#include "MacBridge/System/SystemExecutor.h"

#include "DeviceBridge/Async/Sleep.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Model/WholeNumber.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Framework/RequiredString.h"
#include "MacBridge/System/SystemBackend.h"
#include "MacKit/Actions/JSONValues.h"
#include "MacKit/Scripts/ScriptGuard.h"

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Both the accepted names and, joined in this order, the list in the refusal. change() and
// describe() each treat the last name left over without testing for it, so a new entry here needs
// its own branch in both.
const QStringList settings { u"volume"_s, u"muted"_s, u"wifi"_s, u"dark_mode"_s };
// Compared with PerceivedText::count, not with QString::size(); a name of exactly 200 passes and
// one of 201 is refused.
constexpr qsizetype appLimit = 200;
constexpr qsizetype quoteLimit = 120;

ExecutorError refusal(const QString& message)
{
    return ExecutorError(message, ErrorCode::failed);
}

// Shared by precheck() and quit(), since the app can close between the two lookups and the agent
// should read the same sentence either way.
ExecutorError notOpen(const QString& app)
{
    return refusal(u"“%1” isn't open on this Mac."_s.arg(app));
}

// Null means the key is missing; a key that is there with a value of the wrong type still gives a
// pointer, and the caller has to test the type. The pointer leads into job.args and is good only
// as long as the job is.
const JSONValue* argument(const Job& job, const QString& key)
{
    const auto found = job.args.find(key);
    return found == job.args.end() ? nullptr : &found->second;
}

// A tab is not in the list, so oneLine() leaves it as it stands.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Every line break becomes one space; a CR LF pair is one line break.
QString oneLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i])) {
            line += text[i];
            continue;
        }
        // Skipping the LF here makes “a\r\nb” come out as “a b”, while two separate breaks, as in
        // “a\n\nb”, still give two spaces.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        line += u' ';
    }
    return line;
}

JSONValue ok(std::map<QString, bool> more = {})
{
    // emplace keeps an entry that already exists, so an “ok” passed in by the caller would win.
    // Called with front set to true, the answer is {"front": true, "ok": true}.
    more.emplace(u"ok"_s, true);
    return jsonValue(more);
}

// Waits, then makes the call; nobody awaits it, so a failure can only be logged.
QCoro::Task<void> afterDelay(std::chrono::milliseconds delay, std::shared_ptr<SystemBackend> system,
    std::shared_ptr<ActionLogger> log, std::function<QCoro::Task<void>(SystemBackend&)> call, QString failure)
{
    // All parameters are taken by value and so live in the coroutine's frame: the backend, the log
    // and the callable stay alive through the wait even if the executor is destroyed meanwhile.
    co_await Async::sleep(delay);
    // C++ forbids co_await inside a catch handler, so the error's text is carried out of it and
    // logged below; the co_return after a successful call keeps that line from being reached.
    QString message;
    try {
        co_await call(*system);
        co_return;
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    co_await log->log(failure + message);
}

} // namespace

// “quit” has to be there, while “note” may be missing, which matches toJSON(): it writes a note
// only when there is one.
SystemExecutor::QuitResult SystemExecutor::QuitResult::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<bool>(u"quit"_s), record.optional<QString>(u"note"_s) };
}

JSONValue SystemExecutor::QuitResult::toJSON() const
{
    JSONObject object { { u"quit"_s, quit } };
    insertIfPresent(object, u"note"_s, note);
    return object;
}

namespace {

// Stands in for the activity log where none is given: the actions go on, unrecorded.
class NoLog : public ActionLogger {
public:
    QCoro::Task<void> log(QString) override { co_return; }
};

} // namespace

// m_log is never null after this, so the handlers log without testing it. The backend gets no such
// substitute and must not be null.
SystemExecutor::SystemExecutor(std::shared_ptr<SystemBackend> system, std::optional<QString> ownBundleId,
    std::shared_ptr<ActionLogger> log, std::chrono::milliseconds delay)
    : m_system(std::move(system))
    , m_ownBundleId(std::move(ownBundleId))
    , m_log(log ? std::move(log) : std::make_shared<NoLog>())
    , m_delay(delay)
{
}

// Each kind listed here needs its branch in perform(), which refuses a kind it doesn't know;
// precheck() lets such a kind through without a word.
std::vector<JobKind> SystemExecutor::kinds() const
{
    return { JobKind::macSystemStatus, JobKind::macSystemSet, JobKind::macSystemPower, JobKind::macAppsOpen,
        JobKind::macAppsQuit };
}

QStringList SystemExecutor::capabilities() const
{
    return { u"mac.system"_s, u"mac.apps.control"_s };
}

// Fills only the field that belongs to the setting: `level` for the volume, `on` for the others.
// The field left over keeps its default and means nothing.
SystemExecutor::Change SystemExecutor::setArguments(const Job& job)
{
    Change change { requiredString(job, u"setting"_s) };
    if (!settings.contains(change.setting))
        throw refusal(u"“setting” must be one of: %1."_s.arg(settings.join(u", "_s)));
    const JSONValue* value = argument(job, u"value"_s);
    if (!value)
        throw refusal(u"“value” is required."_s);
    if (change.setting == u"volume") {
        // Wholeness and range are tested before the cast, so int() only ever sees 0 to 100. 0 and
        // 100 are accepted; -1, 101 and a number with a fraction are refused.
        const auto number = value->doubleValue();
        const auto whole = number ? WholeNumber::exact(*number) : std::nullopt;
        if (!whole || *whole < 0 || *whole > 100)
            throw refusal(u"“value” for volume is a whole number from 0 to 100."_s);
        change.level = int(*whole);
    } else {
        const auto flag = value->boolValue();
        if (!flag)
            throw refusal(u"“value” for %1 is true or false."_s.arg(change.setting));
        change.on = *flag;
    }
    return change;
}

// A missing action, one that isn't text and an unknown word all end in the same refusal, which
// lists the valid words from allPowerActions. An action left out of that array would still be
// accepted, but not listed.
PowerAction SystemExecutor::powerAction(const Job& job)
{
    const JSONValue* value = argument(job, u"action"_s);
    const QString* text = value ? value->string() : nullptr;
    if (const auto action = text ? fromWire<PowerAction>(*text) : std::nullopt)
        return *action;
    QStringList names;
    for (const PowerAction action : allPowerActions)
        names << toWire(action);
    throw refusal(u"“action” must be one of: %1."_s.arg(names.join(u", "_s)));
}

// The slash test keeps file paths out: an app is given by name or bundle id only. The checks run
// on the text as requiredString() returns it, before any lookup sees it.
QString SystemExecutor::appArgument(const Job& job)
{
    const QString app = requiredString(job, u"app"_s);
    if (PerceivedText::count(app) > appLimit || app.contains(u'/') || app.contains(QChar(0)))
        throw refusal(u"“app” is an app's name or bundle id (no slashes)."_s);
    return app;
}

std::optional<QString> SystemExecutor::frontRequest(const Job& job)
{
    const JSONValue* front = argument(job, u"front"_s);
    // boolValue() is empty for a value that isn't a boolean, and empty also differs from true;
    // such a “front” therefore counts as not asked for and the app opens in the background,
    // without a refusal.
    if (!front || front->boolValue() != true)
        return std::nullopt;
    const JSONValue* asked = argument(job, u"asked_to_see"_s);
    // Text of nothing but blanks becomes empty by trimming and is refused like a missing one.
    // Trimming before oneLine() also keeps line breaks at either end from turning into spaces.
    const QString words = asked && asked->string() ? asked->string()->trimmed() : QString();
    if (words.isEmpty()) {
        throw refusal(u"Apps open in the background. Bringing one to the front needs the person's own words asking "
                      u"to see it, in asked_to_see. Open it without front, or ask the person."_s);
    }
    const QString quote = oneLine(words);
    // The ellipsis counts towards the limit: 130 characters become the first 119 plus “…”, 120 in
    // all, while exactly 120 stay whole.
    if (PerceivedText::count(quote) > quoteLimit)
        return PerceivedText::prefix(quote, quoteLimit - 1) + PerceivedText::ellipsis;
    return quote;
}

// Only looks and refuses; nothing on the Mac is changed. It doesn't read “front”: a missing
// asked_to_see is refused later, by open(), still before the app is opened.
QCoro::Task<void> SystemExecutor::precheck(const Job& job)
{
    if (job.kind == JobKind::macSystemSet) {
        const Change change = setArguments(job);
        // Needed for both directions, on and off. The hardware is asked about only for this
        // setting, and only after the arguments have been read.
        if (change.setting == u"wifi" && !co_await m_system->hasWiFi())
            throw refusal(u"This Mac has no Wi-Fi."_s);
    } else if (job.kind == JobKind::macSystemPower) {
        // The permission matters to the lock alone; the two sleep actions pass without it. The
        // code is blocked, not failed, because the user has to change something first.
        if (powerAction(job) == PowerAction::lockScreen && !m_system->canPressKeys()) {
            throw ExecutorError(u"macOS hasn't given Tandrel the Accessibility permission, so it can't lock this Mac. "
                                u"The user can allow it in System Settings, Privacy & Security, Accessibility."_s,
                ErrorCode::blocked);
        }
    } else if (job.kind == JobKind::macAppsOpen) {
        const QString app = appArgument(job);
        if (!co_await m_system->findInstalledApp(app))
            throw refusal(u"No app called “%1” is installed on this Mac."_s.arg(app));
    } else if (job.kind == JobKind::macAppsQuit) {
        const QString app = appArgument(job);
        const auto running = co_await m_system->findRunningApp(app);
        if (!running)
            throw notOpen(app);
        // Bundle ids are compared without regard to case. When either id is unknown the comparison
        // is skipped and the job goes on.
        if (m_ownBundleId && running->bundleId && running->bundleId->compare(*m_ownBundleId, Qt::CaseInsensitive) == 0)
            throw refusal(u"Tandrel can't quit itself. The user can quit it from its menu."_s);
    }
}

QCoro::Task<JSONValue> SystemExecutor::run(const Job& job)
{
    // Outside the try block, so whatever precheck() throws reaches the caller as it was thrown.
    co_await precheck(job);
    try {
        // The co_await is what makes the handlers below work: it rethrows the task's exception
        // here, whereas handing the task on would let it pass them by.
        co_return co_await perform(job);
    } catch (const ExecutorError&) {
        // This handler has to come before the one for std::exception, so that an ExecutorError
        // keeps its own code and isn't wrapped as failed.
        throw;
    } catch (const ScriptGuard::Refusal& refused) {
        throw ExecutorError(refused.reason(), ErrorCode::blocked);
    } catch (const std::exception& error) {
        throw ExecutorError(QString::fromUtf8(error.what()), ErrorCode::failed);
    }
}

QCoro::Task<JSONValue> SystemExecutor::perform(const Job& job)
{
    if (job.kind == JobKind::macSystemStatus) {
        const SystemStatus status = co_await m_system->status();
        co_await m_log->log(u"Read system status"_s);
        co_return jsonValue(status);
    }
    if (job.kind == JobKind::macSystemSet)
        co_return co_await change(job);
    if (job.kind == JobKind::macSystemPower)
        co_return co_await powerOff(job);
    if (job.kind == JobKind::macAppsOpen)
        co_return co_await open(job);
    if (job.kind == JobKind::macAppsQuit)
        co_return co_await quit(job);
    throw refusal(u"This device can't do “%1”."_s.arg(job.kind.rawValue));
}

// All changes but switching Wi-Fi off are awaited, so their failure becomes the job's failure and
// nothing is logged as set. For Wi-Fi off, “ok” only means that the change is scheduled.
QCoro::Task<JSONValue> SystemExecutor::change(const Job& job)
{
    const Change change = setArguments(job);
    if (change.setting == u"wifi" && !change.on) {
        // Wi-Fi off may take the link with it: the answer goes first.
        later([](SystemBackend& system) { return system.setWiFi(false); }, u"Set wifi failed: "_s);
    } else if (change.setting == u"volume") {
        co_await m_system->setVolume(change.level);
    } else if (change.setting == u"muted") {
        co_await m_system->setMuted(change.on);
    } else if (change.setting == u"dark_mode") {
        co_await m_system->setDarkMode(change.on);
    } else {
        // Reached only for Wi-Fi with `on` true, as setArguments() lets no other name through.
        co_await m_system->setWiFi(true);
    }
    co_await m_log->log(u"Set "_s + change.setting);
    co_return ok();
}

// The log line is written while the action is still waiting. If the action fails, a second line
// follows, such as “Power: sleep failed: ” and the error's text.
QCoro::Task<JSONValue> SystemExecutor::powerOff(const Job& job)
{
    const PowerAction action = powerAction(job);
    const QString name = toWire(action);
    // The action is captured by value because the lambda runs after this handler has returned.
    later([action](SystemBackend& system) { return system.power(action); }, u"Power: %1 failed: "_s.arg(name));
    co_await m_log->log(u"Power: "_s + name);
    co_return JSONObject { { u"ok"_s, true }, { u"action"_s, name } };
}

QCoro::Task<JSONValue> SystemExecutor::open(const Job& job)
{
    const QString app = appArgument(job);
    // Read before openApp(), so a refusal for want of the person's words leaves the app unopened.
    const std::optional<QString> quote = frontRequest(job);
    co_await m_system->openApp(app, quote.has_value());
    if (quote)
        co_await m_log->log(u"Opened %1 in front. Your AI agent said you asked: “%2”"_s.arg(app, *quote));
    else
        co_await m_log->log(u"Opened %1 in the background"_s.arg(app));
    co_return ok({ { u"front"_s, quote.has_value() } });
}

QCoro::Task<JSONValue> SystemExecutor::quit(const Job& job)
{
    const QString app = appArgument(job);
    // Looked up anew although precheck() did so, because the app may have closed since; the id and
    // name passed on are those of the running app, not the text of the argument.
    const auto running = co_await m_system->findRunningApp(app);
    if (!running)
        throw notOpen(app);
    const bool gone = co_await m_system->quitApp(running->bundleId, running->name);
    // Named first: GCC 12 destroys a conditional's temporary twice across a suspension.
    const QString line = gone ? u"Quit "_s + running->name : u"Asked %1 to quit"_s.arg(running->name);
    co_await m_log->log(line);
    QuitResult result { gone };
    // An app still open is no error: the job succeeds with quit false and a note that tells the
    // agent why.
    if (!gone)
        result.note = u"%1 is still open. It may be asking the user to save their work."_s.arg(running->name);
    co_return jsonValue(result);
}

void SystemExecutor::later(std::function<QCoro::Task<void>(SystemBackend&)> call, QString failure) const
{
    // A QCoro task starts at once and runs on after its Task object is dropped, so ignoring the
    // result here doesn't cancel the action.
    afterDelay(m_delay, m_system, m_log, std::move(call), std::move(failure));
}

std::optional<SystemExecutor::Change> SystemExecutor::readableChange(const Job& job)
{
    try {
        return setArguments(job);
    } catch (const ExecutorError&) {
        return std::nullopt;
    }
}

// The fallback is for wording only. perform() goes through powerAction(), which refuses, so an
// unreadable action never puts the Mac to sleep.
PowerAction SystemExecutor::powerOrSleep(const Job& job)
{
    try {
        return powerAction(job);
    } catch (const ExecutorError&) {
        return PowerAction::sleep;
    }
}

QCoro::Task<QString> SystemExecutor::describe(const Job& job)
{
    if (job.kind == JobKind::macSystemStatus)
        co_return u"Let your AI agent see this Mac's volume, Wi-Fi, appearance and battery"_s;
    if (job.kind == JobKind::macSystemSet) {
        const auto readable = readableChange(job);
        if (!readable)
            co_return u"Let your AI agent change a setting"_s;
        const Change& change = *readable;
        // In “%1%” only the first part is a placeholder; a level of 40 reads “40%”.
        if (change.setting == u"volume")
            co_return u"Let your AI agent set the volume to %1%"_s.arg(change.level);
        if (change.setting == u"muted")
            co_return change.on ? u"Let your AI agent mute this Mac"_s : u"Let your AI agent unmute this Mac"_s;
        co_return u"Let your AI agent turn %1 %2"_s.arg(change.on ? u"on"_s : u"off"_s,
            change.setting == u"wifi" ? u"Wi-Fi"_s : u"Dark Mode"_s);
    }
    if (job.kind == JobKind::macSystemPower) {
        switch (powerOrSleep(job)) {
        case PowerAction::sleepDisplay:
            co_return u"Let your AI agent turn off the display"_s;
        case PowerAction::lockScreen:
            co_return u"Let your AI agent lock this Mac"_s;
        case PowerAction::sleep:
            break;
        }
        co_return u"Let your AI agent put this Mac to sleep"_s;
    }
    if (job.kind == JobKind::macAppsOpen || job.kind == JobKind::macAppsQuit) {
        const bool opening = job.kind == JobKind::macAppsOpen;
        const QString verb = opening ? u"open"_s : u"quit"_s;
        QString app;
        try {
            app = appArgument(job);
        } catch (const ExecutorError&) {
            co_return u"Let your AI agent %1 an app"_s.arg(verb);
        }
        // The argument as written is the fallback when the lookup finds nothing; otherwise the
        // person sees the app's proper name, even where the agent gave a bundle id.
        QString name = app;
        if (opening) {
            if (const auto found = co_await m_system->findInstalledApp(app))
                name = found->name;
        } else if (const auto found = co_await m_system->findRunningApp(app)) {
            name = found->name;
        }
        co_return u"Let your AI agent %1 %2"_s.arg(verb, name);
    }
    // Kinds this class doesn't know get the base class's wording.
    co_return co_await JobExecutor::describe(job);
}

QCoro::Task<ApprovalDetail> SystemExecutor::approvalDetail(const Job& job)
{
    // Stays empty, with no warning, for status and open jobs, for arguments of a settings job that
    // don't read and for each change other than Wi-Fi off.
    QString detail;
    if (job.kind == JobKind::macSystemPower) {
        switch (powerOrSleep(job)) {
        case PowerAction::sleep:
            detail = u"This Mac goes to sleep now. Anything running keeps its place, but downloads and calls pause."_s;
            break;
        case PowerAction::sleepDisplay:
            detail = u"The screen turns off now. Nothing is closed."_s;
            break;
        case PowerAction::lockScreen:
            detail = u"This Mac locks now. You'll need your password or Touch ID to get back in."_s;
            break;
        }
    } else if (job.kind == JobKind::macAppsQuit) {
        detail = u"The app is asked to quit, as Quit in its menu would. If it has unsaved work it may ask you to save first."_s;
    } else if (job.kind == JobKind::macSystemSet) {
        const auto change = readableChange(job);
        if (change && change->setting == u"wifi" && !change->on)
            detail = u"Turning Wi-Fi off can disconnect this Mac. Tandrel reconnects by itself when it comes back."_s;
    }
    co_return ApprovalDetail { detail, std::nullopt, {} };
}

} // namespace tandrel
