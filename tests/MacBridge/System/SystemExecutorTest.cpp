/*
 * Tests the system executor, which checks a job's arguments, asks the backend to act, answers in
 * JSON and writes a line to a log. A recording backend and a recording log take the place of the
 * real ones, so a test can compare the calls, their order and the lines written. Argument readers
 * and value types are tested directly; the rest goes through precheck, run, describe or
 * approvalDetail. Turning Wi-Fi off and the power actions happen only after the answer, so those
 * tests must keep the event loop turning before they look for the call.
 */
#include "MacBridge/System/SystemExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/System/SystemBackend.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Process/ProcessRunner.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Records every call; answers as its fields say. An operation named in `failing` throws its text.
struct RecordingBackend : SystemBackend {
    // Holds the operation and its arguments, parted by spaces, as in "openApp Notes 1". Lookups
    // don't appear here, so an empty list means that no change and no status was asked for.
    QStringList calls;
    SystemStatus answer;
    bool wifi = true;
    bool trusted = true;
    std::map<QString, InstalledApp> installed;
    std::vector<RunningApp> running;
    // What quitApp answers: true for an app that went away, false for one still open.
    bool gone = true;
    std::map<QString, QString> failing;

    // Adds the call before it may throw, so a failing operation still shows in the list. Tests
    // that wait for a delayed call to fail depend on this order.
    void record(const QString& call)
    {
        calls << call;
        // The first word is the operation, so "setVolume 50" is looked up in `failing` as
        // "setVolume".
        const QString name = call.section(u' ', 0, 0);
        if (const auto found = failing.find(name); found != failing.end())
            throw ActionError(found->second);
    }

    QCoro::Task<SystemStatus> status() override
    {
        record(u"status"_s);
        co_return answer;
    }
    QCoro::Task<void> setVolume(int level) override
    {
        record(u"setVolume %1"_s.arg(level));
        co_return;
    }
    QCoro::Task<void> setMuted(bool muted) override
    {
        // A truth value is written as 1 or 0, which is why the tests expect "setMuted 1".
        record(u"setMuted %1"_s.arg(muted));
        co_return;
    }
    QCoro::Task<void> setWiFi(bool on) override
    {
        record(u"setWiFi %1"_s.arg(on));
        co_return;
    }
    QCoro::Task<void> setDarkMode(bool dark) override
    {
        record(u"setDarkMode %1"_s.arg(dark));
        co_return;
    }
    QCoro::Task<void> power(PowerAction action) override
    {
        record(u"power "_s + toWire(action));
        co_return;
    }
    bool canPressKeys() const override { return trusted; }
    QCoro::Task<bool> hasWiFi() override { co_return wifi; }
    QCoro::Task<std::optional<InstalledApp>> findInstalledApp(QString app) override
    {
        // Matches the key exactly, including letter case.
        const auto found = installed.find(app);
        co_return found == installed.end() ? std::nullopt : std::optional(found->second);
    }
    QCoro::Task<void> openApp(QString app, bool front) override
    {
        record(u"openApp %1 %2"_s.arg(app).arg(front));
        co_return;
    }
    QCoro::Task<std::optional<RunningApp>> findRunningApp(QString app) override
    {
        // Matches name or identifier in any letter case, and the first match wins.
        // "com.example.notes" therefore finds Notes.
        for (const RunningApp& value : running) {
            if (value.name.compare(app, Qt::CaseInsensitive) == 0 || value.bundleId->compare(app, Qt::CaseInsensitive) == 0)
                co_return value;
        }
        co_return std::nullopt;
    }
    QCoro::Task<bool> quitApp(std::optional<QString> bundleId, QString name) override
    {
        // A missing identifier is recorded as "-", which keeps the name in the same place.
        record(u"quitApp %1 %2"_s.arg(bundleId.value_or(u"-"_s), name));
        co_return gone;
    }
};

struct RecordingLog : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

Job job(const JobKind& kind, JSONObject args = {})
{
    Job made;
    made.id = u"job-1"_s;
    made.kind = kind;
    made.args = std::move(args);
    return made;
}

// Puts the error code behind the message, as in "This Mac has no Wi-Fi. [failed]", so one
// comparison covers both. Only ExecutorError is caught: if the executor let a backend's
// ActionError through, the test would fail on it.
std::string failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ExecutorError& error) {
        return (error.message() + u" ["_s + toWire(error.code()) + u"]"_s).toStdString();
    }
    return "no error";
}

// Delayed calls need a running event loop, which a plain wait wouldn't give them. After ten
// seconds it returns without reporting anything, so the caller must check the result itself.
void spinUntil(const std::function<bool()>& done)
{
    QDeadlineTimer guard(10'000);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class SystemExecutorTest : public testing::Test {
protected:
    // The executor goes by the identifier app.tandrel.test, which it uses to recognise itself. The
    // delay of 30 milliseconds leaves room to see that an answer came before its call.
    SystemExecutorTest()
        : backend(std::make_shared<RecordingBackend>())
        , log(std::make_shared<RecordingLog>())
        , executor(backend, u"app.tandrel.test"_s, log, std::chrono::milliseconds(30))
    {
        backend->installed = { { u"Notes"_s, { u"Notes"_s, u"com.example.Notes"_s } } };
        // The second running app has the executor's own identifier, for the tests about quitting
        // itself. It isn't among the installed apps.
        backend->running = { { u"Notes"_s, u"com.example.Notes"_s }, { u"Tandrel"_s, u"app.tandrel.test"_s } };
    }

    JSONValue run(const Job& job) { return awaitTask(executor.run(job)); }
    std::string runFailure(const Job& job)
    {
        return failureOf([&] { run(job); });
    }

    std::shared_ptr<RecordingBackend> backend;
    std::shared_ptr<RecordingLog> log;
    SystemExecutor executor;
};

// Shared by the rows below, because a wrong range, a fraction and a wrong type are all refused in
// the same words.
const std::string volumeText = "“value” for volume is a whole number from 0 to 100. [failed]";

} // namespace

TEST(SystemExecutorArguments, setArgumentsReadsOnlyWhatTheSettingTakes)
{
    const auto set = [](JSONObject args) { return job(JobKind::macSystemSet, std::move(args)); };
    // A change holds the setting, a level and a truth value. The level stays 0 for on-off
    // settings, so wifi false gives wifi, 0, false. 50.0 is a whole number and accepted, 100.5
    // isn't. Texts are never converted, and true isn't taken for a number. A null value is present
    // but of the wrong type, so its refusal differs from the one for a missing value.
    struct Case {
        const char* name;
        Job job;
        std::string refusal; // empty: accepted
        SystemExecutor::Change change;
    } cases[] = {
        { "volume 100", set({ { u"setting"_s, "volume" }, { u"value"_s, 100 } }), {}, { u"volume"_s, 100 } },
        { "volume 50.0", set({ { u"setting"_s, "volume" }, { u"value"_s, 50.0 } }), {}, { u"volume"_s, 50 } },
        { "volume 0", set({ { u"setting"_s, "volume" }, { u"value"_s, 0 } }), {}, { u"volume"_s, 0 } },
        { "volume 100.5", set({ { u"setting"_s, "volume" }, { u"value"_s, 100.5 } }), volumeText, {} },
        { "volume -1", set({ { u"setting"_s, "volume" }, { u"value"_s, -1 } }), volumeText, {} },
        { "volume as a text", set({ { u"setting"_s, "volume" }, { u"value"_s, "50" } }), volumeText, {} },
        { "volume true", set({ { u"setting"_s, "volume" }, { u"value"_s, true } }), volumeText, {} },
        { "capital Volume", set({ { u"setting"_s, "Volume" }, { u"value"_s, 50 } }),
            "“setting” must be one of: volume, muted, wifi, dark_mode. [failed]", {} },
        { "no setting", set({ { u"value"_s, 50 } }), "“setting” is required. [failed]", {} },
        { "blank setting", set({ { u"setting"_s, " \t" } }), "“setting” is required. [failed]", {} },
        { "wifi false", set({ { u"setting"_s, "wifi" }, { u"value"_s, false } }), {}, { u"wifi"_s, 0, false } },
        { "wifi as a text", set({ { u"setting"_s, "wifi" }, { u"value"_s, "false" } }),
            "“value” for wifi is true or false. [failed]", {} },
        { "muted without value", set({ { u"setting"_s, "muted" } }), "“value” is required. [failed]", {} },
        { "muted null", set({ { u"setting"_s, "muted" }, { u"value"_s, nullptr } }),
            "“value” for muted is true or false. [failed]", {} },
        { "dark mode true", set({ { u"setting"_s, "dark_mode" }, { u"value"_s, true } }), {}, { u"dark_mode"_s, 0, true } },
    };
    for (const Case& c : cases) {
        SystemExecutor::Change change;
        EXPECT_EQ(failureOf([&] { change = SystemExecutor::setArguments(c.job); }), c.refusal.empty() ? "no error" : c.refusal) << c.name;
        // A refused job leaves the change at its default, so there is nothing to compare.
        if (c.refusal.empty())
            EXPECT_EQ(change, c.change) << c.name;
    }
}

TEST(SystemExecutorArguments, powerActionAndAppArgumentRefuseWhatTheyCannotUse)
{
    const std::string actions = "“action” must be one of: sleep, sleep_display, lock_screen. [failed]";
    const std::string appText = "“app” is an app's name or bundle id (no slashes). [failed]";
    // A missing action, a misspelt one and a number get the same refusal, which lists the valid
    // words. An app name may have 200 characters but no slash and no NUL. It is returned as it
    // came, so " Notes\n" keeps its space and line break.
    struct Case {
        const char* name;
        std::function<QString()> read;
        std::string expected; // the value read, or the refusal
    } cases[] = {
        { "sleep", [] { return toWire(SystemExecutor::powerAction(job(JobKind::macSystemPower, { { u"action"_s, "sleep" } }))); }, "sleep" },
        { "lock_screen", [] { return toWire(SystemExecutor::powerAction(job(JobKind::macSystemPower, { { u"action"_s, "lock_screen" } }))); }, "lock_screen" },
        { "capital Sleep", [] { return toWire(SystemExecutor::powerAction(job(JobKind::macSystemPower, { { u"action"_s, "Sleep" } }))); }, actions },
        { "no action", [] { return toWire(SystemExecutor::powerAction(job(JobKind::macSystemPower))); }, actions },
        { "action a number", [] { return toWire(SystemExecutor::powerAction(job(JobKind::macSystemPower, { { u"action"_s, 1 } }))); }, actions },
        { "200 characters", [] { return QString::number(SystemExecutor::appArgument(job(JobKind::macAppsOpen, { { u"app"_s, QString(200, u'a') } })).size()); }, "200" },
        { "200 characters with accents", [] {
             // Each round adds an e and a combining accent: one character to a reader, two units
             // to QString. The 200 characters therefore have size 400 and still pass, which shows
             // that the limit counts visible characters.
             QString app;
             for (int i = 0; i < 200; ++i)
                 app += u"e\u0301"_s;
             return QString::number(SystemExecutor::appArgument(job(JobKind::macAppsOpen, { { u"app"_s, app } })).size());
         }, "400" },
        { "201 characters", [] { return SystemExecutor::appArgument(job(JobKind::macAppsOpen, { { u"app"_s, QString(201, u'a') } })); }, appText },
        { "a slash", [] { return SystemExecutor::appArgument(job(JobKind::macAppsOpen, { { u"app"_s, "../Notes" } })); }, appText },
        { "a NUL", [] { return SystemExecutor::appArgument(job(JobKind::macAppsOpen, { { u"app"_s, QString(u"No\0tes"_s) } })); }, appText },
        { "untrimmed", [] { return SystemExecutor::appArgument(job(JobKind::macAppsOpen, { { u"app"_s, " Notes\n" } })); }, " Notes\n" },
        { "no app", [] { return SystemExecutor::appArgument(job(JobKind::macAppsOpen)); }, "“app” is required. [failed]" },
    };
    for (const Case& c : cases) {
        std::string got;
        const std::string failure = failureOf([&] { got = c.read().toStdString(); });
        // One column serves both outcomes: the value if nothing was thrown, the refusal otherwise.
        EXPECT_EQ(failure == "no error" ? got : failure, c.expected) << c.name;
    }
}

TEST(SystemExecutorArguments, frontRequestQuotesThePersonsWordsOnOneLine)
{
    const std::string missing = "Apps open in the background. Bringing one to the front needs the person's own words "
                                "asking to see it, in asked_to_see. Open it without front, or ask the person. [failed]";
    const QString long200(200, u'w');
    // Only the truth value true asks for the front; "true" and 1 are treated as no request, and
    // the words are then ignored. With true, missing or blank words are refused. The quote is
    // trimmed and each line break becomes one space, so "a\n\nb" keeps two, while CR LF counts
    // once. Above 120 characters it is cut to 119 plus an ellipsis, which makes 120 again.
    struct Case {
        const char* name;
        JSONObject args;
        std::string expected; // the quote, "none", or the refusal
    } cases[] = {
        { "no front", { { u"asked_to_see"_s, "show me" } }, "none" },
        { "front as a text", { { u"front"_s, "true" }, { u"asked_to_see"_s, "" } }, "none" },
        { "front 1", { { u"front"_s, 1 } }, "none" },
        { "front false", { { u"front"_s, false } }, "none" },
        { "front without words", { { u"front"_s, true } }, missing },
        { "blank words", { { u"front"_s, true }, { u"asked_to_see"_s, " \n \r\n\t" } }, missing },
        { "words not a text", { { u"front"_s, true }, { u"asked_to_see"_s, 5 } }, missing },
        { "two lines", { { u"front"_s, true }, { u"asked_to_see"_s, "  show me\nmy notes \n" } }, "show me my notes" },
        { "an empty line between", { { u"front"_s, true }, { u"asked_to_see"_s, "a\n\nb" } }, "a  b" },
        { "CR LF is one break", { { u"front"_s, true }, { u"asked_to_see"_s, "a\r\nb\u2028c" } }, "a b c" },
        { "200 characters", { { u"front"_s, true }, { u"asked_to_see"_s, long200 } },
            (QString(119, u'w') + u"…"_s).toStdString() },
        { "120 characters", { { u"front"_s, true }, { u"asked_to_see"_s, QString(120, u'w') } }, QString(120, u'w').toStdString() },
    };
    for (const Case& c : cases) {
        std::optional<QString> quote;
        // std::nullopt means the app opens behind. It differs from a refusal, which throws, so the
        // check below tells the three outcomes apart.
        const std::string failure = failureOf([&] { quote = SystemExecutor::frontRequest(job(JobKind::macAppsOpen, c.args)); });
        EXPECT_EQ(failure == "no error" ? (quote ? quote->toStdString() : "none") : failure, c.expected) << c.name;
    }
}

TEST(SystemExecutorValues, statusAndQuitResultWriteOnlyWhatIsThere)
{
    // Only two of the fields are set. False must still be written, as it is a value and not a
    // missing one, and the unset fields must not appear at all.
    SystemStatus status;
    status.volume = 50;
    status.darkMode = false;
    const JSONValue json = status.toJSON();
    EXPECT_EQ(json, JSONValue(JSONObject { { u"volume"_s, 50 }, { u"dark_mode"_s, false } }));
    EXPECT_EQ(SystemStatus::fromJSON(json), status);
    // An empty object reads as a status with nothing set, so reading doesn't require any field.
    EXPECT_EQ(SystemStatus::fromJSON(JSONObject {}), SystemStatus());

    const SystemExecutor::QuitResult quit { false, u"Notes is still open."_s };
    EXPECT_EQ(SystemExecutor::QuitResult::fromJSON(quit.toJSON()), quit);
    // Without a note the key is left out, not written as null.
    EXPECT_EQ(SystemExecutor::QuitResult { true }.toJSON(), JSONValue(JSONObject { { u"quit"_s, true } }));

    // Wire names are matched with their letter case, and an unknown one gives no value instead of
    // a default.
    EXPECT_EQ(fromWire<PowerAction>(u"sleep_display"), PowerAction::sleepDisplay);
    EXPECT_EQ(fromWire<PowerAction>(u"Lock_screen"), std::nullopt);
}

TEST_F(SystemExecutorTest, declaresItsKindsAndNeverConfirmsOrRemembers)
{
    const std::vector<JobKind> kinds { JobKind::macSystemStatus, JobKind::macSystemSet, JobKind::macSystemPower,
        JobKind::macAppsOpen, JobKind::macAppsQuit };
    EXPECT_EQ(executor.kinds(), kinds);
    EXPECT_EQ(executor.capabilities(), (QStringList { u"mac.system"_s, u"mac.apps.control"_s }));
    // The jobs carry no arguments, so both questions must be answered without reading any.
    for (const JobKind& kind : kinds) {
        EXPECT_FALSE(awaitTask(executor.mustConfirm(job(kind)))) << kind.rawValue.toStdString();
        EXPECT_EQ(awaitTask(executor.alwaysAllowKey(job(kind))), std::nullopt) << kind.rawValue.toStdString();
    }
}

TEST_F(SystemExecutorTest, anUnknownKindIsRefusedWithoutTouchingTheMac)
{
    // The unknown kind comes with a valid app argument, so it is the kind alone that leads to the
    // refusal. Neither the backend's list nor the log may show a trace of it.
    EXPECT_EQ(runFailure(job(JobKind(u"mac.system.reboot"_s), { { u"app"_s, "Notes" } })),
        "This device can't do “mac.system.reboot”. [failed]");
    EXPECT_TRUE(backend->calls.isEmpty()) << backend->calls.join(u", "_s).toStdString();
    EXPECT_TRUE(log->lines.isEmpty());
}

TEST_F(SystemExecutorTest, prechecksRefuseBeforeAnyApproval)
{
    // Takes away Wi-Fi and the permission to press keys together. Each row depends on one of them
    // at most.
    backend->wifi = false;
    backend->trusted = false;
    // The missing permission is reported as blocked, the other refusals as failed. Quitting itself
    // is recognised through the running app that was found: "tandrel" matches by name and leads to
    // the executor's own identifier, and letter case doesn't help to get past it.
    struct Case {
        const char* name;
        Job job;
        std::string refusal;
    } cases[] = {
        { "wifi without Wi-Fi", job(JobKind::macSystemSet, { { u"setting"_s, "wifi" }, { u"value"_s, true } }),
            "This Mac has no Wi-Fi. [failed]" },
        { "lock without trust", job(JobKind::macSystemPower, { { u"action"_s, "lock_screen" } }),
            "macOS hasn't given Tandrel the Accessibility permission, so it can't lock this Mac. The user can allow it "
            "in System Settings, Privacy & Security, Accessibility. [blocked]" },
        { "open what is not installed", job(JobKind::macAppsOpen, { { u"app"_s, "Safari" } }),
            "No app called “Safari” is installed on this Mac. [failed]" },
        { "quit what is not open", job(JobKind::macAppsQuit, { { u"app"_s, "Safari" } }), "“Safari” isn't open on this Mac. [failed]" },
        { "quit itself by id in other letters", job(JobKind::macAppsQuit, { { u"app"_s, "APP.Tandrel.TEST" } }),
            "Tandrel can't quit itself. The user can quit it from its menu. [failed]" },
        { "quit itself by name", job(JobKind::macAppsQuit, { { u"app"_s, "tandrel" } }),
            "Tandrel can't quit itself. The user can quit it from its menu. [failed]" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { awaitTask(executor.precheck(c.job)); }), c.refusal) << c.name;
        // run repeats the checks, so a job refused by precheck is also refused when it is run
        // directly, with the same words.
        EXPECT_EQ(runFailure(c.job), c.refusal) << c.name;
    }
    EXPECT_TRUE(backend->calls.isEmpty()) << backend->calls.join(u", "_s).toStdString();
    // Sleep presses no keys, so it passes even though the permission is still missing here.
    EXPECT_EQ(failureOf([&] { awaitTask(executor.precheck(job(JobKind::macSystemPower, { { u"action"_s, "sleep" } }))); }), "no error");
}

TEST_F(SystemExecutorTest, withoutItsOwnIdentifierItMayQuitAnyApp)
{
    // Without an identifier there is nothing to compare a running app with, so the rule against
    // quitting itself doesn't apply.
    SystemExecutor anyone(backend, std::nullopt, log, std::chrono::milliseconds(0));
    EXPECT_EQ(awaitTask(anyone.run(job(JobKind::macAppsQuit, { { u"app"_s, "Tandrel" } }))),
        JSONValue(JSONObject { { u"quit"_s, true } }));
    EXPECT_EQ(backend->calls, QStringList { u"quitApp app.tandrel.test Tandrel"_s });
}

TEST_F(SystemExecutorTest, runsEachJobThroughTheBackendAndLogsIt)
{
    backend->answer.volume = 50;
    backend->answer.wifi = true;
    const JSONValue okay = JSONObject { { u"ok"_s, true } };
    // Each row gives the answer, the one backend call and the one log line of a job. "front" as
    // the text "true" opens the app behind, and the answer says so. Quitting "notes" passes on the
    // identifier and name of the running app that was found, not the words of the request. Lines
    // about settings name the setting without its value. Switching Wi-Fi on is not delayed, unlike
    // switching it off.
    struct Case {
        const char* name;
        Job job;
        JSONValue answer;
        QString call; // empty: none
        QString line;
    } cases[] = {
        { "status", job(JobKind::macSystemStatus, { { u"anything"_s, 1 } }), JSONObject { { u"volume"_s, 50 }, { u"wifi"_s, true } },
            u"status"_s, u"Read system status"_s },
        { "volume", job(JobKind::macSystemSet, { { u"setting"_s, "volume" }, { u"value"_s, 100 } }), okay, u"setVolume 100"_s, u"Set volume"_s },
        { "muted", job(JobKind::macSystemSet, { { u"setting"_s, "muted" }, { u"value"_s, true } }), okay, u"setMuted 1"_s, u"Set muted"_s },
        { "dark mode", job(JobKind::macSystemSet, { { u"setting"_s, "dark_mode" }, { u"value"_s, false } }), okay,
            u"setDarkMode 0"_s, u"Set dark_mode"_s },
        { "wifi on", job(JobKind::macSystemSet, { { u"setting"_s, "wifi" }, { u"value"_s, true } }), okay, u"setWiFi 1"_s, u"Set wifi"_s },
        { "open behind", job(JobKind::macAppsOpen, { { u"app"_s, "Notes" }, { u"front"_s, "true" } }),
            JSONObject { { u"ok"_s, true }, { u"front"_s, false } }, u"openApp Notes 0"_s, u"Opened Notes in the background"_s },
        { "open in front", job(JobKind::macAppsOpen, { { u"app"_s, "Notes" }, { u"front"_s, true }, { u"asked_to_see"_s, "show\nme" } }),
            JSONObject { { u"ok"_s, true }, { u"front"_s, true } }, u"openApp Notes 1"_s,
            u"Opened Notes in front. Your AI agent said you asked: “show me”"_s },
        { "quit", job(JobKind::macAppsQuit, { { u"app"_s, "notes" } }), JSONObject { { u"quit"_s, true } },
            u"quitApp com.example.Notes Notes"_s, u"Quit Notes"_s },
    };
    for (const Case& c : cases) {
        // Backend and log are shared by all rows, so both are emptied to leave exactly one entry
        // each.
        backend->calls.clear();
        log->lines.clear();
        EXPECT_EQ(run(c.job), c.answer) << c.name;
        EXPECT_EQ(backend->calls, c.call.isEmpty() ? QStringList() : QStringList { c.call }) << c.name;
        EXPECT_EQ(log->lines, QStringList { c.line }) << c.name;
    }
}

TEST_F(SystemExecutorTest, aQuitThatLeavesTheAppOpenSaysSo)
{
    backend->gone = false;
    // An app that stays open isn't an error: the job succeeds with quit false and a note that the
    // agent can pass on.
    EXPECT_EQ(run(job(JobKind::macAppsQuit, { { u"app"_s, "Notes" } })),
        JSONValue(JSONObject { { u"quit"_s, false }, { u"note"_s, "Notes is still open. It may be asking the user to save their work." } }));
    // The log says "Asked" here and "Quit" only when the app is gone, so it never claims more than
    // happened.
    EXPECT_EQ(log->lines, QStringList { u"Asked Notes to quit"_s });
}

TEST_F(SystemExecutorTest, aBackendFailureReachesTheAgentAsItsOwnSentence)
{
    // The backend throws an ActionError. The executor has to turn it into an ExecutorError with
    // the code failed and leave the sentence unchanged.
    backend->failing = { { u"setMuted"_s, u"macOS refused the change."_s }, { u"quitApp"_s, u"Notes didn't accept the request to quit."_s } };
    EXPECT_EQ(runFailure(job(JobKind::macSystemSet, { { u"setting"_s, "muted" }, { u"value"_s, true } })),
        "macOS refused the change. [failed]");
    EXPECT_EQ(runFailure(job(JobKind::macAppsQuit, { { u"app"_s, "Notes" } })), "Notes didn't accept the request to quit. [failed]");
    // The line of a job that acts at once is written only after the backend succeeds, so these
    // failures leave none.
    EXPECT_TRUE(log->lines.isEmpty()) << log->lines.join(u", "_s).toStdString();
}

TEST_F(SystemExecutorTest, wifiOffAndPowerAnswerFirstAndActAfterTheDelay)
{
    // These changes can cut the connection or halt the Mac, so an answer sent after them might
    // never arrive. The executor answers and logs first and leaves the call to a timer.
    struct Case {
        const char* name;
        Job job;
        JSONValue answer;
        QString call;
        QString line;
    } cases[] = {
        { "wifi off", job(JobKind::macSystemSet, { { u"setting"_s, "wifi" }, { u"value"_s, false } }), JSONObject { { u"ok"_s, true } },
            u"setWiFi 0"_s, u"Set wifi"_s },
        { "sleep", job(JobKind::macSystemPower, { { u"action"_s, "sleep" } }),
            JSONObject { { u"ok"_s, true }, { u"action"_s, "sleep" } }, u"power sleep"_s, u"Power: sleep"_s },
        { "lock", job(JobKind::macSystemPower, { { u"action"_s, "lock_screen" } }),
            JSONObject { { u"ok"_s, true }, { u"action"_s, "lock_screen" } }, u"power lock_screen"_s, u"Power: lock_screen"_s },
    };
    for (const Case& c : cases) {
        backend->calls.clear();
        log->lines.clear();
        EXPECT_EQ(run(c.job), c.answer) << c.name;
        // run has returned but its delay hasn't passed, so an entry here would mean the order was
        // wrong.
        EXPECT_TRUE(backend->calls.isEmpty()) << c.name << ": the call came before the answer";
        EXPECT_EQ(log->lines, QStringList { c.line }) << c.name;
        // Lets the timer fire. It also finishes this row's call before the next row clears the
        // list.
        spinUntil([&] { return !backend->calls.isEmpty(); });
        EXPECT_EQ(backend->calls, QStringList { c.call }) << c.name;
    }
}

TEST_F(SystemExecutorTest, withoutALogItActsAndRecordsNothing)
{
    // The log may be null, and the executor must then skip writing for immediate and delayed calls
    // alike. The delay of 0 still goes through the event loop.
    SystemExecutor unlogged(backend, std::nullopt, nullptr, std::chrono::milliseconds(0));
    EXPECT_EQ(awaitTask(unlogged.run(job(JobKind::macAppsQuit, { { u"app"_s, "Tandrel" } }))),
        JSONValue(JSONObject { { u"quit"_s, true } }));
    backend->failing = { { u"power"_s, u"pmset: sleepnow failed."_s } };
    EXPECT_EQ(awaitTask(unlogged.run(job(JobKind::macSystemPower, { { u"action"_s, "sleep" } }))),
        JSONValue(JSONObject { { u"ok"_s, true }, { u"action"_s, "sleep" } }));
    // The failing call is counted too, because the backend records it before throwing. Two entries
    // therefore mean that the error has been raised.
    spinUntil([&] { return backend->calls.size() == 2; });
    EXPECT_EQ(backend->calls, (QStringList { u"quitApp app.tandrel.test Tandrel"_s, u"power sleep"_s }))
        << "the delayed call's failure goes nowhere";
}

TEST_F(SystemExecutorTest, aFailedDelayedCallIsLoggedAfterTheAnswer)
{
    // Both delayed operations will fail, but only after their jobs have been answered.
    backend->failing = { { u"setWiFi"_s, u"Error: the change could not be made."_s }, { u"power"_s, u"pmset: sleepnow failed."_s } };
    // The answer is already given when the failure happens, so it says ok. The log is the only
    // place where the failure shows.
    EXPECT_EQ(run(job(JobKind::macSystemSet, { { u"setting"_s, "wifi" }, { u"value"_s, false } })), JSONValue(JSONObject { { u"ok"_s, true } }));
    EXPECT_EQ(run(job(JobKind::macSystemPower, { { u"action"_s, "sleep_display" } })),
        JSONValue(JSONObject { { u"ok"_s, true }, { u"action"_s, "sleep_display" } }));
    // Each job writes one line with its answer and a second when its call fails, which makes four.
    // Both jobs have the same delay and Wi-Fi was asked first, so its failure comes first as well.
    spinUntil([&] { return log->lines.size() == 4; });
    EXPECT_EQ(log->lines,
        (QStringList { u"Set wifi"_s, u"Power: sleep_display"_s, u"Set wifi failed: Error: the change could not be made."_s,
            u"Power: sleep_display failed: pmset: sleepnow failed."_s }));
}

TEST_F(SystemExecutorTest, aProgramThatCannotStartFailsTheJobWithItsSentence)
{
    // Fails with the process runner's launch error in place of an ActionError, to check that the
    // executor translates this kind too.
    struct UnstartableBackend : RecordingBackend {
        QCoro::Task<void> setDarkMode(bool) override
        {
            throw ProcessRunner::LaunchError::unavailable(u"osascript"_s);
            // Never reached, but it makes the function a coroutine. The exception is then kept in
            // the task and thrown where the executor awaits it, not at the call itself.
            co_return;
        }
    };
    SystemExecutor broken(std::make_shared<UnstartableBackend>(), std::nullopt, log);
    EXPECT_EQ(failureOf([&] { awaitTask(broken.run(job(JobKind::macSystemSet, { { u"setting"_s, "dark_mode" }, { u"value"_s, true } }))); }),
        "“osascript” isn't available on this computer. [failed]");
}

TEST_F(SystemExecutorTest, describesEachJobForTheApproval)
{
    // Describing must not throw, even for arguments that run would refuse. A volume of 101 gives a
    // general sentence, and an unreadable action is described as sleep. A found app is shown by
    // its proper name, so "com.example.notes" becomes Notes; one that isn't found keeps the text
    // of the request, and a refused name becomes "an app". Only Wi-Fi off, the power actions and
    // quitting have a detail.
    struct Case {
        const char* name;
        Job job;
        QString line;
        QString detail;
    } cases[] = {
        { "status", job(JobKind::macSystemStatus), u"Let your AI agent see this Mac's volume, Wi-Fi, appearance and battery"_s, {} },
        { "bad set", job(JobKind::macSystemSet, { { u"setting"_s, "volume" }, { u"value"_s, 101 } }), u"Let your AI agent change a setting"_s, {} },
        { "volume", job(JobKind::macSystemSet, { { u"setting"_s, "volume" }, { u"value"_s, 30.0 } }), u"Let your AI agent set the volume to 30%"_s, {} },
        { "mute", job(JobKind::macSystemSet, { { u"setting"_s, "muted" }, { u"value"_s, true } }), u"Let your AI agent mute this Mac"_s, {} },
        { "unmute", job(JobKind::macSystemSet, { { u"setting"_s, "muted" }, { u"value"_s, false } }), u"Let your AI agent unmute this Mac"_s, {} },
        { "wifi on", job(JobKind::macSystemSet, { { u"setting"_s, "wifi" }, { u"value"_s, true } }), u"Let your AI agent turn on Wi-Fi"_s, {} },
        { "wifi off", job(JobKind::macSystemSet, { { u"setting"_s, "wifi" }, { u"value"_s, false } }), u"Let your AI agent turn off Wi-Fi"_s,
            u"Turning Wi-Fi off can disconnect this Mac. Tandrel reconnects by itself when it comes back."_s },
        { "dark off", job(JobKind::macSystemSet, { { u"setting"_s, "dark_mode" }, { u"value"_s, false } }), u"Let your AI agent turn off Dark Mode"_s, {} },
        { "sleep", job(JobKind::macSystemPower, { { u"action"_s, "sleep" } }), u"Let your AI agent put this Mac to sleep"_s,
            u"This Mac goes to sleep now. Anything running keeps its place, but downloads and calls pause."_s },
        { "unreadable action", job(JobKind::macSystemPower, { { u"action"_s, "reboot" } }), u"Let your AI agent put this Mac to sleep"_s,
            u"This Mac goes to sleep now. Anything running keeps its place, but downloads and calls pause."_s },
        { "display", job(JobKind::macSystemPower, { { u"action"_s, "sleep_display" } }), u"Let your AI agent turn off the display"_s,
            u"The screen turns off now. Nothing is closed."_s },
        { "lock", job(JobKind::macSystemPower, { { u"action"_s, "lock_screen" } }), u"Let your AI agent lock this Mac"_s,
            u"This Mac locks now. You'll need your password or Touch ID to get back in."_s },
        { "open installed", job(JobKind::macAppsOpen, { { u"app"_s, "Notes" } }), u"Let your AI agent open Notes"_s, {} },
        { "open unknown", job(JobKind::macAppsOpen, { { u"app"_s, "Atlas" } }), u"Let your AI agent open Atlas"_s, {} },
        { "open refused", job(JobKind::macAppsOpen, { { u"app"_s, "a/b" } }), u"Let your AI agent open an app"_s, {} },
        { "quit running", job(JobKind::macAppsQuit, { { u"app"_s, "com.example.notes" } }), u"Let your AI agent quit Notes"_s,
            u"The app is asked to quit, as Quit in its menu would. If it has unsaved work it may ask you to save first."_s },
        { "quit unknown", job(JobKind::macAppsQuit, { { u"app"_s, "Atlas" } }), u"Let your AI agent quit Atlas"_s,
            u"The app is asked to quit, as Quit in its menu would. If it has unsaved work it may ask you to save first."_s },
        { "quit refused", job(JobKind::macAppsQuit), u"Let your AI agent quit an app"_s,
            u"The app is asked to quit, as Quit in its menu would. If it has unsaved work it may ask you to save first."_s },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(awaitTask(executor.describe(c.job)), c.line) << c.name;
        // The other two parts stay empty for each of these jobs, and a missing detail is an empty
        // text.
        EXPECT_EQ(awaitTask(executor.approvalDetail(c.job)), (ApprovalDetail { c.detail, std::nullopt, {} })) << c.name;
    }
    // Describing may look apps up, but it must not read the status or change anything before the
    // user has approved.
    EXPECT_TRUE(backend->calls.isEmpty()) << backend->calls.join(u", "_s).toStdString();
}
