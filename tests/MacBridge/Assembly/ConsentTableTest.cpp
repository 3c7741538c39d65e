/*
 * Holds the consent rules to a written list and cross-checks the places that state them. The first
 * test compares each named set of kinds with the texts spelled out here. The others tie the
 * catalogue's rows to the constants in the header, to the executors and policy the app installs,
 * and to the source text itself. Two of them read the source tree at run time through
 * TANDREL_SOURCE_DIR, so they need the sources present where the tests run.
 */
#include "DeviceBridge/Cloud/QuietRunner.h"
#include "DeviceBridge/Model/KindCatalog.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Services/AppleService.h"
#include "DeviceBridge/Wording/GuardedPreview.h"
#include "MacBridge/Assembly/DeviceExecutors.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "MacBridge/Keychain/LoginKeychain.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/AppControl/AXBackend.h"
#include "MacKit/AppControl/UIControl.h"
#include "MacKit/AppControl/UISnapshotStore.h"
#include "MacKit/Safari/OsascriptSafari.h"
#include "MacKit/Safari/SafariControl.h"
#include "Platform/DesktopWorkspace.h"
#include "Platform/MemoryKeychain.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// A set loses order and duplicates, which is why the quiet runner's order is checked on its own
// further down.
QSet<QString> textsOf(const std::vector<JobKind>& kinds)
{
    QSet<QString> texts;
    for (const JobKind& kind : kinds)
        texts.insert(kind.rawValue);
    return texts;
}

// Asks the predicate about the catalogue's rows only, so a kind without a row cannot show up in
// the result.
QSet<QString> catalogued(bool (*in)(const JobKind&))
{
    QSet<QString> texts;
    for (const KindCatalog::Row& row : KindCatalog::rows()) {
        if (in(row.kind))
            texts.insert(row.kind.rawValue);
    }
    return texts;
}

} // namespace

// Who may do what without asking, kind by kind: each named set against the kinds it is promised to
// hold, word for word, so that a typo or a row's wrong flag cannot quietly weaken a consent rule.
TEST(ConsentTable, eachSetHoldsExactlyItsKinds)
{
    // The promised texts are written out and not taken from the constants, so a changed constant
    // shows up as a difference. Sets may overlap: keychain.use is both a hard tap and a saved
    // password kind.
    struct Case {
        const char* set;
        QSet<QString> holds;
        QSet<QString> promised;
    };
    const Case cases[] = {
        { "write kinds: always ask, never always allowed", AppleServices::changes(),
            { "reminders.create", "reminders.update", "reminders.complete", "reminders.delete",
                "notes.create", "notes.update", "notes.delete",
                "drive.write", "drive.mkdir", "drive.move", "drive.trash",
                "photos.save", "photos.album_create", "photos.album_add", "photos.delete",
                "calendar.create", "calendar.update", "calendar.delete", "calendar.calendar_create",
                "alarm.create", "alarm.cancel",
                "contacts.create", "contacts.update", "contacts.delete" } },
        { "hard taps: a tap on a screen every time", ApprovalPolicy::hardTapKinds(),
            { "keychain.list", "keychain.use", "keychain.add", "keychain.update", "keychain.delete",
                "keychain.audit", "keychain.fill", "mac.script.eval", "mac.safari.eval", "mac.safari.autofill",
                "home.scene", "cloud.approve", "health.create", "health.import", "health.workout_create",
                "health.document_import", "wallet.add_pass", "wallet.transactions", "ios.safari.open" } },
        { "rerunnable reads", JobRunner::rerunnableKinds(),
            { "reminders.lists", "reminders.list", "calendar.calendars", "calendar.list", "shortcut.list",
                "health.types", "health.summary", "health.samples", "health.workouts", "health.records",
                "health.profile", "health.medications", "health.documents", "home.list" } },
        { "quiet reads: answered with nobody involved", textsOf(QuietRunner::readKinds),
            { "reminders.lists", "reminders.list", "calendar.calendars", "calendar.list", "shortcut.list" } },
        { "agent control: through the gate, its limit and its pause", catalogued(Tracked::isGated),
            { "mac.ui.read", "mac.ui.act", "mac.ui.screenshot", "mac.ui.steps",
                "mac.safari.tabs", "mac.safari.open", "mac.safari.read", "mac.safari.act", "mac.safari.eval",
                "mac.safari.autofill", "mac.system.set", "mac.system.power", "mac.apps.open", "mac.apps.quit" } },
        { "saved passwords", GuardedPreview::passwordKinds, { "keychain.use", "keychain.fill", "mac.safari.autofill" } },
    };
    for (const Case& c : cases) {
        // The difference is taken both ways, so a failure names the kinds. Were drive.trash
        // dropped from the write kinds, this line would pass and the next would print drive.trash.
        EXPECT_EQ(c.holds - c.promised, QSet<QString>()) << c.set << ": more than promised";
        EXPECT_EQ(c.promised - c.holds, QSet<QString>()) << c.set << ": missing";
    }
    EXPECT_EQ(QuietRunner::readKinds,
        (std::vector { JobKind::remindersLists, JobKind::remindersList, JobKind::calendarCalendars,
            JobKind::calendarList, JobKind::shortcutList }))
        << "the quiet runner fetches in this order";
}

TEST(ConsentTable, eachKindHasOneRowUnderItsOwnService)
{
    QSet<JobKind> seen;
    for (const KindCatalog::Row& row : KindCatalog::rows()) {
        const std::string name = row.kind.rawValue.toStdString();
        EXPECT_FALSE(seen.contains(row.kind)) << name << " has two rows";
        seen.insert(row.kind);
        // A kind may belong to no service; its row must then name none.
        const auto service = AppleServices::of(row.kind);
        EXPECT_EQ(row.service, service ? toWire(*service) : QString()) << name;
        // Compares addresses, not contents: find has to return this very row, so rows must hand
        // out the same storage on each call.
        EXPECT_EQ(KindCatalog::find(row.kind), &row) << name;
    }
    EXPECT_EQ(KindCatalog::find(JobKind("mac.ui.click")), nullptr);
    // Every constant the kinds' header defines, read from the header itself, so a new constant
    // without a row cannot hide behind a list that forgot it too.
    QFile constants(QStringLiteral(TANDREL_SOURCE_DIR "/DeviceBridge/Model/JobKind.h"));
    ASSERT_TRUE(constants.open(QIODevice::ReadOnly));
    // Captures the text between the quotes of a definition. It matches the one-line form with
    // exactly these spaces, so a change to how the header is laid out needs a change here.
    const QRegularExpression definition(QStringLiteral(R"re(inline const JobKind JobKind::\w+ \{ QStringLiteral\("([^"]+)"\) \})re"));
    int defined = 0;
    for (auto match = definition.globalMatch(QString::fromUtf8(constants.readAll())); match.hasNext(); ++defined) {
        const QString text = match.next().captured(1);
        EXPECT_TRUE(seen.contains(JobKind(text))) << text.toStdString() << " has no row";
    }
    // Without this, a pattern that matched nothing would skip the loop and let the test pass.
    EXPECT_GT(defined, 100) << "the constants were not found in the header";
}

// Every kind the app registers, through the one function the app calls with every part it has (app
// control, Safari, the keychain), against its row: a kind with no row, or whose executor and rules
// disagree with its row, is a kind whose consent nobody wrote down.
TEST(ConsentTable, everyRegisteredKindKeepsTheRulesOfItsRow)
{
    QTemporaryDir home;
    auto switches = std::make_shared<MemorySwitchStore>();
    // The gate is handed on by address below, so it is declared before the registry and the policy
    // and outlives them. Its clock, like the policy's, stands still at 0.
    AgentControlGate gate({ [switches] { return switches; }, [] { return 0.0; } });
    auto allowed = std::make_shared<MemoryAlwaysAllowStore>();
    ExecutorRegistry registry;
    ApprovalPolicy policy(allowed, ApprovalPolicy::defaultRules(), [] { return 0.0; });
    const auto actions = std::make_shared<MacActions>(Programs());
    MacExecutors::Parts mac { actions, nullptr, &gate };
    auto desktop = std::make_shared<DesktopWorkspace>(home.path(), home.path());
    mac.control = std::make_shared<UIControl>(std::make_shared<AXBackend>(desktop, desktop), nullptr,
                                              std::make_shared<UISnapshotStore>([] { return 0.0; }));
    mac.safari = std::make_shared<SafariControl>(std::make_shared<OsascriptSafari>(actions), QStringList {});
    // The same store the policy was built with, so a grant added in the loop below is seen by the
    // policy and the executors alike.
    mac.alwaysAllowed = allowed;
    KeychainExecutor::Parts keychain;
    keychain.store = std::make_shared<LoginKeychain>(std::make_shared<MemoryKeychain>());
    DeviceExecutors::install(registry, policy, mac, { nullptr, home.path(), [switches] { return switches; }, &gate },
                             std::make_shared<KeychainExecutor>(keychain));

    const std::vector<JobKind> registered = registry.kinds();
    // One kind each from app control, Safari, the keychain and the drive. If a part were not
    // installed, its kinds would be absent from the loop below and nothing else would notice.
    for (const JobKind& kind : { JobKind::macUIAct, JobKind::macSafariEval, JobKind::keychainUse, JobKind::driveWrite })
        EXPECT_NE(std::find(registered.begin(), registered.end(), kind), registered.end()) << kind.rawValue.toStdString();
    for (const JobKind& kind : registered) {
        const std::string name = kind.rawValue.toStdString();
        const KindCatalog::Row* row = KindCatalog::find(kind);
        // Stops the test here, as the checks below read through the pointer.
        ASSERT_NE(row, nullptr) << name << " has no row";
        // The cast gives null unless the executor is wrapped in Tracked. A row marked as agent
        // control therefore needs both the wrapper and a gated kind, and a row without the mark
        // must not have both.
        const auto tracked = std::dynamic_pointer_cast<Tracked>(registry.executor(kind));
        EXPECT_EQ(row->has(KindCatalog::agentControl), tracked && Tracked::isGated(kind))
            << name << ": the gate and the row disagree";
        const Job job { .id = QStringLiteral("j"), .kind = kind };
        const QString key = QStringLiteral("key");
        // The grant is stored before the policy is asked, which makes this the hardest case: a
        // kind that changes data must not run unasked even when an always-allow entry for the same
        // key exists.
        allowed->add(kind, key);
        if (row->has(KindCatalog::changesData)) {
            EXPECT_FALSE(policy.mayOfferAlwaysAllow(job, false, key)) << name << " may be always allowed";
            // Any verdict but run will do, so the test does not fix how the policy holds the job
            // back.
            EXPECT_NE(policy.verdict(job, false, key), ApprovalVerdict::run) << name << " runs unasked";
        }
        // Checked for equality, so a hard tap without the flag in its row fails just as a flag
        // without the hard tap does.
        EXPECT_EQ(ApprovalPolicy::isHardTap(job), row->has(KindCatalog::hardTap)) << name;
    }
}

// Kind texts live in the kinds' constants alone: a kind spelled out anywhere else is a kind the
// catalogue cannot see.
TEST(ConsentTable, noKindIsSpelledOutsideItsConstant)
{
    const QString root = QStringLiteral(TANDREL_SOURCE_DIR);
    const QString constants = root + QStringLiteral("/DeviceBridge/Model/JobKind.h");
    // A wrong root would leave the directory walks below empty and the test would pass without
    // reading a file.
    ASSERT_TRUE(QFile::exists(constants)) << "the sources are not at " << root.toStdString();
    // The tests' own folder is not in this list, so the kinds spelled out above do not count.
    for (const char* library : { "Platform", "DeviceBridge", "MacKit", "MacBridge", "Tandrel" }) {
        QDirIterator it(root + u'/' + QString::fromUtf8(library), { QStringLiteral("*.h"), QStringLiteral("*.cpp") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The iterator's paths begin with the same root text, so plain string equality is
            // enough to find the header.
            if (path == constants)
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (const KindCatalog::Row& row : KindCatalog::rows()) {
                // The quotes are part of the search, so only a whole literal matches: a file with
                // "reminders.lists" is not reported for reminders.list. The search is over plain
                // text, so a quoted kind in a comment counts as well.
                EXPECT_FALSE(text.contains(u'"' + row.kind.rawValue + u'"'))
                    << path.toStdString() << " spells out " << row.kind.rawValue.toStdString();
            }
        }
    }
}
