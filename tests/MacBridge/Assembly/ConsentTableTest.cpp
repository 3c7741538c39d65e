#include "DeviceBridge/Cloud/QuietRunner.h"
#include "DeviceBridge/Model/KindCatalog.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Services/AppleService.h"
#include "DeviceBridge/Wording/GuardedPreview.h"
#include "MacBridge/Assembly/MacExecutors.h"
#include "MacBridge/Assembly/ServiceExecutors.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacKit/Actions/MacActions.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

QSet<QString> textsOf(const std::vector<JobKind>& kinds)
{
    QSet<QString> texts;
    for (const JobKind& kind : kinds)
        texts.insert(kind.rawValue);
    return texts;
}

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
        const auto service = AppleServices::of(row.kind);
        EXPECT_EQ(row.service, service ? toWire(*service) : QString()) << name;
        EXPECT_EQ(KindCatalog::find(row.kind), &row) << name;
    }
    EXPECT_EQ(KindCatalog::find(JobKind("mac.ui.click")), nullptr);
    for (const JobKind& kind : JobKind::v1)
        EXPECT_TRUE(seen.contains(kind)) << kind.rawValue.toStdString();
}

TEST(ConsentTable, everyRegisteredKindIsCatalogued)
{
    QTemporaryDir home;
    auto switches = std::make_shared<MemorySwitchStore>();
    AgentControlGate gate({ [switches] { return switches; }, [] { return 0.0; } });
    ExecutorRegistry registry;
    ApprovalPolicy policy(std::make_shared<MemoryAlwaysAllowStore>(), ApprovalPolicy::defaultRules(), [] { return 0.0; });
    MacExecutors::install(registry, policy, { std::make_shared<MacActions>(Programs()), nullptr, &gate });
    ServiceExecutors::install(registry, policy, { nullptr, home.path(), [switches] { return switches; }, &gate });

    const std::vector<JobKind> registered = registry.kinds();
    EXPECT_FALSE(registered.empty());
    for (const JobKind& kind : registered)
        EXPECT_NE(KindCatalog::find(kind), nullptr) << kind.rawValue.toStdString() << " has no row";
}

// Kind texts live in the kinds' constants alone: a kind spelled out anywhere else is a kind the
// catalogue cannot see.
TEST(ConsentTable, noKindIsSpelledOutsideItsConstant)
{
    const QString root = QStringLiteral(TANDREL_SOURCE_DIR);
    const QString constants = root + QStringLiteral("/DeviceBridge/Model/JobKind.h");
    ASSERT_TRUE(QFile::exists(constants)) << "the sources are not at " << root.toStdString();
    for (const char* library : { "Platform", "DeviceBridge", "MacKit", "MacBridge", "Tandrel" }) {
        QDirIterator it(root + u'/' + QString::fromUtf8(library), { QStringLiteral("*.h"), QStringLiteral("*.cpp") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == constants)
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (const KindCatalog::Row& row : KindCatalog::rows()) {
                EXPECT_FALSE(text.contains(u'"' + row.kind.rawValue + u'"'))
                    << path.toStdString() << " spells out " << row.kind.rawValue.toStdString();
            }
        }
    }
}
