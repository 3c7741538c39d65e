/*
 * Installs the Mac executors into an empty ExecutorRegistry and ApprovalPolicy and checks what
 * arrives there. Each test builds the parts by hand, calls MacExecutors::install once per
 * registry, and then asks the registry for executors and capabilities and the policy for rules. An
 * executor is expected inside a Tracked wrapper, so the tests cast twice: first to Tracked, then
 * its inner() to the concrete type. Two tests also run jobs through the registry, which takes them
 * through the wrapper to the tracker, the gate and the log. The gate is handed over by address and
 * is therefore declared before the registry, so that it is destroyed after it.
 */
#include "MacBridge/Assembly/MacExecutors.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/DefaultsAlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "MacBridge/AppControl/AppControlExecutor.h"
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Framework/JobTracker.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Safari/SafariExecutor.h"
#include "MacBridge/Shortcuts/ShortcutsExecutor.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacBridge/System/MacSystem.h"
#include "MacBridge/System/SystemExecutor.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/AppControl/AXBackend.h"
#include "MacKit/Safari/OsascriptSafari.h"
#include "MacKit/Scripts/ScriptLibrary.h"
#include "Platform/DesktopWorkspace.h"
#include "Platform/MemoryDefaults.h"
#include "support/Await.h"
#include "support/Standins.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// Keeps totals only: equal totals after a run show that the job which was opened was also closed.
struct CountingTracker : JobTracker {
    int starts = 0;
    int finishes = 0;
    void started(const QString&, const QString&) override { ++starts; }
    void finished(const QString&) override { ++finishes; }
};

// Takes the line by value, so the text belongs to the coroutine's own frame and does not depend on
// the caller's string.
struct RecordingLog : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

} // namespace

TEST(MacExecutors, registersTheShortcutsExecutorTrackedWithItsDefaultRules)
{
    QTemporaryDir folder;
    const QString standin = folder.filePath(QStringLiteral("shortcuts"));
    ASSERT_TRUE(QFile::copy(test::standinPath(QStringLiteral("shortcuts")), standin));
    auto actions = std::make_shared<MacActions>(Programs({ { ShortcutsExecutor::program, std::optional(standin) } }));
    auto tracker = std::make_shared<CountingTracker>();
    // This getter makes a new, empty store on each call, so no switch can be on for this gate; the
    // clock stands still at 0.
    AgentControlGate gate({ [] { return std::make_shared<MemorySwitchStore>(); }, [] { return 0.0; } });
    ExecutorRegistry registry;
    ApprovalPolicy policy(std::make_shared<MemoryAlwaysAllowStore>(), ApprovalPolicy::defaultRules(), [] { return 0.0; });

    MacExecutors::install(registry, policy, { actions, tracker, &gate });

    // The cast gives null both for a kind without an executor and for an executor that is not
    // wrapped, so the one assertion covers both cases.
    for (const JobKind& kind : { JobKind::shortcutList, JobKind::shortcutRun }) {
        const auto executor = std::dynamic_pointer_cast<Tracked>(registry.executor(kind));
        ASSERT_TRUE(executor) << kind.rawValue.toStdString();
        EXPECT_TRUE(std::dynamic_pointer_cast<ShortcutsExecutor>(executor->inner()));
    }
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("shortcuts")));
    // The two kinds differ on purpose of the check: listing follows the server's flag, while
    // running asks unless the shortcut was always allowed.
    EXPECT_EQ(policy.rule(JobKind::shortcutList), ApprovalRule::serverFlag());
    EXPECT_EQ(policy.rule(JobKind::shortcutRun), ApprovalRule::askUnlessAlwaysAllowed());

    // Run through the registry and not on the executor directly, as only the wrapper reports to
    // the tracker.
    Job job;
    job.id = QStringLiteral("job-1");
    job.kind = JobKind::shortcutList;
    EXPECT_EQ(awaitTask(registry.executor(job.kind)->run(job)),
        JSONValue(JSONObject { { QStringLiteral("shortcuts"), JSONArray {} } }));
    // One job has to give exactly one start and one finish; 1 and 0 would mean a job that shows as
    // running for ever.
    EXPECT_EQ(tracker->starts, 1);
    EXPECT_EQ(tracker->finishes, 1);
}

// Starts with two remembered decisions for the same app, one for reading and one for acting.
// Installing has to drop the acting one, in the index as well as in its switch, and keep the
// reading one.
TEST(MacExecutors, registersAppControlAndForgetsDecisionsThatChangeThingsAtEveryStart)
{
    QTemporaryDir folder;
    auto switches = std::make_shared<MemorySwitchStore>();
    auto defaults = std::make_shared<MemoryDefaults>();
    // The same defaults object backs the wrapped store and the index, and the switch getter
    // returns the store held by the test, so the test can plant entries and look at the results
    // from outside.
    auto allowed = std::make_shared<MacAlwaysAllowStore>(std::make_shared<ScriptLibrary>(folder.path()),
        std::make_shared<DefaultsAlwaysAllowStore>(defaults), [switches] { return switches; }, defaults);
    allowed->add(JobKind::macUIRead, QStringLiteral("com.example.Notes"));
    // The acting decision is planted by hand in its two halves, a switch and an index entry,
    // instead of through add().
    switches->set(MacAlwaysAllowStore::switchKey(JobKind::macUIAct, QStringLiteral("com.example.Notes")), true);
    // setValue replaces the whole list, so the reading entry that add() was used for has to be
    // named again here; without it the check after the installation would find an empty index.
    defaults->setValue(MacAlwaysAllowStore::indexKey, QStringList { AlwaysAllowStore::combinedKey(JobKind::macUIAct, QStringLiteral("com.example.Notes")),
        AlwaysAllowStore::combinedKey(JobKind::macUIRead, QStringLiteral("com.example.Notes")) });
    auto desktop = std::make_shared<DesktopWorkspace>(folder.path(), folder.path());
    auto control = std::make_shared<UIControl>(std::make_shared<AXBackend>(desktop, desktop), nullptr, std::make_shared<UISnapshotStore>([] { return 0.0; }));
    AgentControlGate gate({ [switches] { return switches; }, [] { return 0.0; } });
    ExecutorRegistry registry;
    ApprovalPolicy policy(allowed, ApprovalPolicy::defaultRules(), [] { return 0.0; });
    MacExecutors::Parts parts { std::make_shared<MacActions>(Programs()), nullptr, &gate, QStringLiteral("app.tandrel.test"),
        std::make_shared<RecordingLog>() };
    // Control and remembered decisions are set by name after the braces, which fill only the
    // leading members of Parts.
    parts.control = control;
    parts.alwaysAllowed = allowed;

    MacExecutors::install(registry, policy, parts);
    for (const JobKind& kind : { JobKind::macUIRead, JobKind::macUIAct, JobKind::macUIScreenshot, JobKind::macUISteps }) {
        const auto executor = std::dynamic_pointer_cast<Tracked>(registry.executor(kind));
        ASSERT_TRUE(executor) << kind.rawValue.toStdString();
        EXPECT_TRUE(std::dynamic_pointer_cast<AppControlExecutor>(executor->inner()));
        EXPECT_EQ(policy.rule(kind), ApprovalRule::alwaysAskRule()) << "no rule of its own: " << kind.rawValue.toStdString();
    }
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("mac.ui")));
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("mac.ui.screen")));
    // Of the two entries only the reading one is left. The switch is checked separately, because a
    // shorter index alone would not show that the acting switch was turned off too.
    EXPECT_EQ(defaults->stringList(MacAlwaysAllowStore::indexKey),
        QStringList { AlwaysAllowStore::combinedKey(JobKind::macUIRead, QStringLiteral("com.example.Notes")) });
    EXPECT_FALSE(switches->isOn(MacAlwaysAllowStore::switchKey(JobKind::macUIAct, QStringLiteral("com.example.Notes"))));
}

// Checks wiring and rules first, then turns on the pause and checks that four changing kinds are
// refused while the status can still be read.
TEST(MacExecutors, registersTheSystemExecutorOnThisMacWithItsRules)
{
    QTemporaryDir folder;
    // Shared with the gate through its getter, so a switch set after the installation takes effect
    // without installing again.
    auto switches = std::make_shared<MemorySwitchStore>();
    AgentControlGate gate({ [switches] { return switches; }, [] { return 0.0; } });
    ExecutorRegistry registry;
    ApprovalPolicy policy(std::make_shared<MemoryAlwaysAllowStore>(), ApprovalPolicy::defaultRules(), [] { return 0.0; });
    auto log = std::make_shared<RecordingLog>();
    // No outside programs and an empty desktop: only the appearance can be read.
    auto actions = std::make_shared<MacActions>(
        Programs(), std::make_shared<ProcessRunner>(), std::make_shared<DesktopWorkspace>(folder.path(), folder.path()));

    MacExecutors::install(registry, policy, { actions, nullptr, &gate, QStringLiteral("app.tandrel.test"), log });

    // The status kind is left out: it has another rule and has to keep working during the pause.
    // The list is used again for the refusals below.
    const std::vector<JobKind> gated { JobKind::macSystemSet, JobKind::macSystemPower, JobKind::macAppsOpen, JobKind::macAppsQuit };
    for (const JobKind& kind : gated) {
        const auto executor = std::dynamic_pointer_cast<Tracked>(registry.executor(kind));
        ASSERT_TRUE(executor) << kind.rawValue.toStdString();
        EXPECT_TRUE(std::dynamic_pointer_cast<SystemExecutor>(executor->inner()));
        EXPECT_EQ(policy.rule(kind), ApprovalRule::alwaysAskRule()) << kind.rawValue.toStdString();
    }
    EXPECT_EQ(policy.rule(JobKind::macSystemStatus), ApprovalRule::serverFlag());
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("mac.system")));
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("mac.apps.control")));

    // While the person has paused agent control, every change to this Mac is refused; reading runs.
    switches->set(ScriptSwitches::Key::agentControlPaused, true);
    for (const JobKind& kind : gated) {
        Job job;
        job.id = kind.rawValue;
        job.kind = kind;
        // One set of arguments serves all four kinds, so the loop needs no case for each; the
        // refusal is expected whatever the arguments say.
        job.args = { { QStringLiteral("setting"), "volume" }, { QStringLiteral("value"), 10 }, { QStringLiteral("action"), "sleep" },
            { QStringLiteral("app"), "Notes" } };
        // Gives the first sentence of the refusal, that is the text before the first full stop:
        // "A. B." becomes "A". A call that throws nothing gives "no refusal", which can't equal
        // the expected text. Exceptions of another type are not caught here and fail the test.
        const auto refusal = [](const std::function<void()>& call) {
            try {
                call();
            } catch (const ExecutorError& error) {
                return error.message().section(QLatin1Char('.'), 0, 0);
            }
            return QStringLiteral("no refusal");
        };
        const QString paused = QStringLiteral("AI agent control is paused on this Mac");
        // Both steps are checked because a job could be paused between them: a pause that begins
        // after the precheck must still stop the run.
        EXPECT_EQ(refusal([&] { awaitTask(registry.executor(kind)->precheck(job)); }), paused) << kind.rawValue.toStdString();
        EXPECT_EQ(refusal([&] { awaitTask(registry.executor(kind)->run(job)); }), paused) << kind.rawValue.toStdString();
    }
    // Looked at before the status job runs, since that job adds a line of its own; at this point a
    // line could only come from a refused job.
    EXPECT_TRUE(log->lines.isEmpty());
    Job status;
    status.id = QStringLiteral("status");
    status.kind = JobKind::macSystemStatus;
    // The pause is still on here, so passing the precheck and the run shows that reading the
    // status is not held back.
    awaitTask(registry.executor(status.kind)->precheck(status));
    EXPECT_EQ(awaitTask(registry.executor(status.kind)->run(status)),
        JSONValue(JSONObject { { QStringLiteral("dark_mode"), false } }));
    EXPECT_EQ(log->lines, QStringList { QStringLiteral("Read system status") });
}

// Installs twice from the same Parts, without and then with a SafariControl, to show that this
// part alone decides whether the Safari kinds are registered.
TEST(MacExecutors, registersSafariOnlyWithItsControlAndItsRules)
{
    auto switches = std::make_shared<MemorySwitchStore>();
    AgentControlGate gate({ [switches] { return switches; }, [] { return 0.0; } });
    const std::vector<JobKind> kinds { JobKind::macSafariTabs, JobKind::macSafariOpen, JobKind::macSafariRead, JobKind::macSafariAct,
        JobKind::macSafariEval, JobKind::macSafariAutofill };
    MacExecutors::Parts parts { std::make_shared<MacActions>(Programs()), nullptr, &gate, std::nullopt, std::make_shared<RecordingLog>() };
    parts.alwaysAllowed = std::make_shared<MemoryAlwaysAllowStore>();
    {
        // A registry and policy of their own keep this first installation apart from the second,
        // so that nothing registered or ruled here can carry over.
        ExecutorRegistry registry;
        ApprovalPolicy policy(parts.alwaysAllowed, ApprovalPolicy::defaultRules(), [] { return 0.0; });
        MacExecutors::install(registry, policy, parts);
        EXPECT_EQ(registry.executor(JobKind::macSafariRead), nullptr);
    }

    // The actions know no outside programs, which is enough because this test looks only at types
    // and rules and runs no Safari job.
    parts.safari = std::make_shared<SafariControl>(std::make_shared<OsascriptSafari>(parts.actions), QStringList {});
    ExecutorRegistry registry;
    ApprovalPolicy policy(parts.alwaysAllowed, ApprovalPolicy::defaultRules(), [] { return 0.0; });
    MacExecutors::install(registry, policy, parts);
    for (const JobKind& kind : kinds) {
        const auto executor = std::dynamic_pointer_cast<Tracked>(registry.executor(kind));
        ASSERT_TRUE(executor) << kind.rawValue.toStdString();
        EXPECT_TRUE(std::dynamic_pointer_cast<SafariExecutor>(executor->inner())) << kind.rawValue.toStdString();
    }
    // Tabs, open and read can be covered by a remembered decision; act, eval and autofill below
    // have to ask each time.
    for (const JobKind& kind : { JobKind::macSafariTabs, JobKind::macSafariOpen, JobKind::macSafariRead })
        EXPECT_EQ(policy.rule(kind), ApprovalRule::askUnlessAlwaysAllowed()) << kind.rawValue.toStdString();
    for (const JobKind& kind : { JobKind::macSafariAct, JobKind::macSafariEval, JobKind::macSafariAutofill })
        EXPECT_EQ(policy.rule(kind), ApprovalRule::alwaysAskRule()) << kind.rawValue.toStdString();
}
