/*
 * Installs the service executors over a temporary home folder and checks when each service counts
 * as on, what its refusals say and which approval rules its kinds get. A job goes from the
 * registry through Tracked to a ServiceGate, which consults the switches and, for some services,
 * the access given by the platform, before the service's own executor sees it. The fixture holds
 * the switches, contacts, photos and policy that the executors share, so a test changes one of
 * them and asks the same registry again. The calendar test builds a second registry, as its store
 * file has to be in place before the installation.
 */
#include "MacBridge/Assembly/ServiceExecutors.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Services/ServiceGate.h"
#include "MacBridge/AppleTV/AppleTVExecutor.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacKit/Actions/MacActions.h"
#include "Platform/EventStore.h"
#include "Platform/MemoryContactStore.h"
#include "support/Await.h"
#include "support/ChatDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

using namespace tandrel;

namespace {

// Members are initialised in the order they are declared, and photos builds its path from home, so
// home has to stay above it. The getters capture this and read the members at each call, so the
// fixture must not be moved or copied.
struct ServiceExecutorsTest : ::testing::Test {
    QTemporaryDir home;
    std::shared_ptr<MemorySwitchStore> switches = std::make_shared<MemorySwitchStore>();
    AgentControlGate gate { { [this] { return switches; }, [] { return 0.0; } } };
    std::shared_ptr<MemoryContactStore> contacts = std::make_shared<MemoryContactStore>();
    std::shared_ptr<PhotoLibrary> photos = std::make_shared<PhotoLibrary>(home.filePath(QStringLiteral("photos")));
    ExecutorRegistry registry;
    // The policy's clock. No test here advances it, so an allowance given for 600 at 1000 can't
    // run out by itself.
    double now = 1000;
    ApprovalPolicy policy { std::make_shared<MemoryAlwaysAllowStore>(), ApprovalPolicy::defaultRules(), [this] { return now; } };

    void SetUp() override { install(registry); }
    // Takes the registry as a parameter so that a test can fill another one later; switches,
    // policy, contacts and photos are the same for both.
    void install(ExecutorRegistry& into)
    {
        ServiceExecutors::Parts parts { nullptr, home.path(), [this] { return switches; }, &gate, std::make_shared<MacActions>(Programs()) };
        // The very objects the tests hold: access requested on them in a test is what the gates
        // see.
        parts.contacts = contacts;
        parts.photos = photos;
        ServiceExecutors::install(into, policy, parts);
    }
    // Turns the text into a JobKind and hands on to the overload below. Jobs made here share one
    // id, as these tests never tell jobs apart by it.
    static Job job(const char* kind, JSONObject args = {}) { return job(JobKind(kind), std::move(args)); }
    static Job job(JobKind kind, JSONObject args = {})
    {
        Job made;
        made.id = QStringLiteral("job-1");
        made.kind = std::move(kind);
        made.args = std::move(args);
        return made;
    }
};

} // namespace

// While the switch is off the executor is registered all the same but offers no capability and
// blocks the precheck; turning the switch on is enough to make the same object list the folder.
TEST_F(ServiceExecutorsTest, iCloudDriveStandsBehindItsSwitch)
{
    const auto drive = std::dynamic_pointer_cast<Tracked>(registry.executor(JobKind("drive.list")));
    ASSERT_TRUE(drive);
    EXPECT_TRUE(std::dynamic_pointer_cast<ServiceGate>(drive->inner()));
    EXPECT_FALSE(registry.capabilities().contains(QStringLiteral("drive")));
    try {
        awaitTask(drive->precheck(job("drive.list")));
        // Reached only if the precheck lets the job through. It records a failure, so a missing
        // exception can't pass unnoticed.
        ADD_FAILURE() << "passed while off";
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error.code(), ErrorCode::blocked);
    }

    switches->set(QStringLiteral("settings.service.drive"), true);
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("drive")));
    // Created after the installation, so the listing also shows that the folder does not have to
    // exist when the executors are built. Docs is the one entry it has to return.
    ASSERT_TRUE(QDir().mkpath(QDir(home.path()).filePath(ServiceExecutors::iCloudDrive + QStringLiteral("/Docs"))));
    const JSONValue listing = awaitTask(drive->run(job("drive.list", { { QStringLiteral("path"), "" } })));
    ASSERT_TRUE(listing.find(QStringLiteral("entries")));
    EXPECT_EQ(listing.find(QStringLiteral("entries"))->array()->size(), 1u);
}

// Goes through the combinations of switch and access: neither, switch alone, both, and access
// alone. Only both together offer contacts.
TEST_F(ServiceExecutorsTest, contactsAreOnOnlyWhileTheSwitchIsOnAndAccessIsGranted)
{
    const auto offered = [this] { return registry.capabilities().contains(QStringLiteral("contacts")); };
    EXPECT_FALSE(offered());
    switches->set(QStringLiteral("settings.service.contacts"), true);
    EXPECT_FALSE(offered()) << "the platform has not granted access";
    contacts->requestAccess();
    EXPECT_TRUE(offered());
    switches->set(QStringLiteral("settings.service.contacts"), false);
    EXPECT_FALSE(offered());
    // The rules for searching and deleting differ in the first flag only; the other two values are
    // the same.
    EXPECT_EQ(policy.rule(JobKind::contactsSearch), (ApprovalRule { false, false, std::nullopt }));
    EXPECT_EQ(policy.rule(JobKind::contactsDelete), (ApprovalRule { true, false, std::nullopt }));
}

// The calendar store's file may be large: the gates of Calendar and Reminders never parse it on the
// event loop, not the first time after the start and not after another program changed it, and
// decide as the file says.
TEST_F(ServiceExecutorsTest, calendarAndRemindersAreCheckedWithoutParsingTheStoreOnTheEventLoop)
{
    // This process's store, in a data folder of the test's own.
    const struct DataHome {
        QTemporaryDir folder;
        // Read while the members are initialised, before the constructor's body overwrites the
        // variable. Set but empty is kept apart from not set, so the destructor can restore
        // either.
        std::optional<QByteArray> before
            = qEnvironmentVariableIsSet("XDG_DATA_HOME") ? std::optional(qgetenv("XDG_DATA_HOME")) : std::nullopt;
        DataHome() { qputenv("XDG_DATA_HOME", folder.path().toUtf8()); }
        // Runs on an early return from a failed assertion too, so later tests in this process
        // don't look for a store in a folder that is gone.
        ~DataHome() { before ? qputenv("XDG_DATA_HOME", *before) : qunsetenv("XDG_DATA_HOME"); }
    } data;
    const QString store = QDir(data.folder.path()).filePath(QStringLiteral("tandrel-platform/") + EventStore::fileName);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
    // arg() fills both places marked %1 with the same number, so writeStore(0) writes 0 for events
    // and for reminders. The old file is removed first because QFile::rename does not replace an
    // existing one. A failed assertion leaves only this lambda, not the test.
    const auto writeStore = [&](int access) {
        QFile file(store + QStringLiteral(".new"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"access":{"events":%1,"reminders":%1}})").arg(access).toUtf8());
        file.close();
        // Replaced whole, as another program saves it.
        QFile::remove(store);
        ASSERT_TRUE(QFile::rename(file.fileName(), store));
    };
    writeStore(EventStore::fullAccess);
    // Built over that store, as at the start.
    ExecutorRegistry started;
    // The fixture's own registry was filled in SetUp, before the data folder was redirected, so
    // this test uses a second one.
    install(started);
    // Both switches stay on to the end, which leaves the access in the file as the only thing that
    // changes the answers.
    switches->set(AppleServices::switchKey(AppleService::calendar), true);
    switches->set(AppleServices::switchKey(AppleService::reminders), true);

    // The observer may be called from a worker thread as well as from this one, so the lock guards
    // both counters.
    std::mutex lock;
    int parsesHere = 0;
    int parses = 0;
    const std::thread::id here = std::this_thread::get_id();
    EventStore::observe([&](EventStore::Access access) {
        std::lock_guard guard(lock);
        // The comparison adds 1 for a parse and 0 for another kind of access; the next line adds 1
        // only if the parse also happened on the test's thread, which runs the event loop.
        parses += access == EventStore::Access::parse;
        parsesHere += access == EventStore::Access::parse && std::this_thread::get_id() == here;
    });
    const struct {
        AppleService service;
        JobKind kind;
        QString capability;
    } services[] = {
        { AppleService::calendar, JobKind::calendarCalendars, QStringLiteral("calendar") },
        { AppleService::reminders, JobKind::remindersLists, QStringLiteral("reminders") },
    };
    for (const auto& service : services) {
        SCOPED_TRACE(service.capability.toStdString());
        const auto gated = started.executor(service.kind);
        ASSERT_TRUE(gated);
        // Asked before the precheck, so that nothing has had occasion to read the file on behalf
        // of this question.
        EXPECT_TRUE(gated->capabilities().contains(service.capability)) << "the first check after the start";
        EXPECT_EQ(executorErrorOf(gated->precheck(job(service.kind))), std::nullopt);
    }
    // Changed behind the gates' back, with no call that tells them about it.
    writeStore(0);
    for (const auto& service : services) {
        SCOPED_TRACE(service.capability.toStdString());
        const auto gated = started.executor(service.kind);
        // The precheck comes first after the change and must already give the new answer. Precheck
        // and run refuse with different texts but the same code.
        EXPECT_EQ(executorErrorOf(gated->precheck(job(service.kind))),
            ExecutorError(ServiceGate::offPrecheckText(service.service), ErrorCode::blocked))
            << "access was taken back by another program";
        EXPECT_EQ(executorErrorOf(gated->run(job(service.kind))),
            ExecutorError(ServiceGate::offText(service.service), ErrorCode::blocked));
        EXPECT_FALSE(gated->capabilities().contains(service.capability));
    }
    // The observer refers to locals of this test, so it has to be removed before they go out of
    // scope.
    EventStore::observe(nullptr);
    std::lock_guard guard(lock);
    // Gives the next check its meaning: if no parse had been seen at all, zero parses on this
    // thread would prove nothing.
    EXPECT_GT(parses, 0);
    EXPECT_EQ(parsesHere, 0) << "the store was parsed on the event loop";
}

// Listing and reading can be covered by a remembered decision; writing gets a rule of its own.
TEST_F(ServiceExecutorsTest, iCloudDriveKindsGetTheirRules)
{
    EXPECT_EQ(policy.rule(JobKind("drive.list")), ApprovalRule::askUnlessAlwaysAllowed());
    EXPECT_EQ(policy.rule(JobKind("drive.read")), ApprovalRule::askUnlessAlwaysAllowed());
    EXPECT_EQ(policy.rule(JobKind("drive.write")), (ApprovalRule { true, false, std::nullopt }));
}

// The same call gives nothing before the folder exists and its path right after, so a result must
// not be kept from one call to the next.
TEST_F(ServiceExecutorsTest, iCloudDriveRootIsLookedForOnEveryCall)
{
    EXPECT_EQ(ServiceExecutors::iCloudDriveRoot(home.path()), std::nullopt);
    const QString root = QDir(home.path()).filePath(ServiceExecutors::iCloudDrive);
    ASSERT_TRUE(QDir().mkpath(root));
    EXPECT_EQ(ServiceExecutors::iCloudDriveRoot(home.path()), root);
}

// One executor serves four message kinds, and it finds its database by the path under the home
// folder that was given at the installation.
TEST_F(ServiceExecutorsTest, messagesReadsTheHistoryUnderTheHomeFolderBehindItsSwitch)
{
    const auto messages = std::dynamic_pointer_cast<Tracked>(registry.executor(JobKind::messagesRead));
    ASSERT_TRUE(messages);
    EXPECT_TRUE(std::dynamic_pointer_cast<ServiceGate>(messages->inner()));
    // Compares pointers: the kinds have to share the same object, not merely have wrappers of the
    // same type.
    for (const JobKind& kind : { JobKind::messagesChats, JobKind::messagesSend, JobKind::messagesAttachment })
        EXPECT_EQ(registry.executor(kind), messages) << kind.rawValue.toStdString();
    EXPECT_FALSE(registry.capabilities().contains(QStringLiteral("messages")));
    try {
        awaitTask(messages->precheck(job(JobKind::messagesChats)));
        ADD_FAILURE() << "passed while off";
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error, ExecutorError(ServiceGate::offPrecheckText(AppleService::messages), ErrorCode::blocked));
    }

    switches->set(AppleServices::switchKey(AppleService::messages), true);
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("messages")));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Library/Messages"))));
    // Made only now, after the installation and after the switch was turned on, so the database is
    // opened when a job needs it.
    test::ChatDatabase::create(home.filePath(QStringLiteral("Library/Messages/chat.db")));
    const JSONValue listing = awaitTask(messages->run(job(JobKind::messagesChats, { { QStringLiteral("limit"), 1 } })));
    ASSERT_TRUE(listing.find(QStringLiteral("chats")));
    EXPECT_EQ(listing.find(QStringLiteral("chats"))->array()->size(), 1u);
}

// The three kinds that read ask unless always allowed, whereas sending follows the server's flag.
TEST_F(ServiceExecutorsTest, messagesKindsGetTheirRules)
{
    for (const JobKind& kind : { JobKind::messagesChats, JobKind::messagesRead, JobKind::messagesAttachment })
        EXPECT_EQ(policy.rule(kind), ApprovalRule::askUnlessAlwaysAllowed()) << kind.rawValue.toStdString();
    EXPECT_EQ(policy.rule(JobKind::messagesSend), ApprovalRule::serverFlag());
}

// Time-limited allowances end when a gate finds its service off, not at the moment the switch is
// changed.
TEST_F(ServiceExecutorsTest, aTestOfTheMessagesSwitchWhileOffEndsTimeLimitedAllowances)
{
    // A Drive kind, though the switch tested is that of Messages: the allowances that end are not
    // limited to the service that was turned off.
    const JobKind timed = JobKind::driveMove;
    policy.setRule(ApprovalRule::askUnlessAllowedFor(600), timed);
    const auto messages = registry.executor(JobKind::messagesRead);

    switches->set(AppleServices::switchKey(AppleService::messages), true);
    policy.allowForAWhile(timed, QStringLiteral("key"));
    // Called for its effect, not its result: it makes the gates test their switches, which must
    // leave the allowance alone while Messages is on.
    registry.capabilities();
    EXPECT_TRUE(policy.isAllowedForAWhile(timed, QStringLiteral("key"))) << "kept while Messages is on";

    switches->set(AppleServices::switchKey(AppleService::messages), false);
    EXPECT_TRUE(policy.isAllowedForAWhile(timed, QStringLiteral("key"))) << "turning it off is not yet a test";
    // The first question after the switch went off. It is refused, and the same test ends the
    // allowance; as the clock still stands at 1000, the 600 can't have run out instead.
    EXPECT_THROW(awaitTask(messages->precheck(job(JobKind::messagesChats))), ExecutorError);
    EXPECT_FALSE(policy.isAllowedForAWhile(timed, QStringLiteral("key"))) << "ended at the first test while off";
}

// The detail passes through Tracked and the gate unchanged. Messages is left off here, so the text
// is available without the switch.
TEST_F(ServiceExecutorsTest, theApprovalOfASendShowsWhatTheMessagesExecutorSaysAboutIt)
{
    const auto messages = std::dynamic_pointer_cast<Tracked>(registry.executor(JobKind::messagesSend));
    ASSERT_TRUE(messages);
    const Job send = job(JobKind::messagesSend,
        { { QStringLiteral("to"), QStringLiteral("+1 555 0100") }, { QStringLiteral("text"), QStringLiteral("On my way") } });
    EXPECT_EQ(awaitTask(messages->approvalDetail(send)),
        (ApprovalDetail { QStringLiteral("To: +1 555 0100 by iMessage (a new conversation)\n\nText:\nOn my way"), std::nullopt, {} }))
        << "not the one-line description the gate would give";
}

// Photos need both the switch and access to the library; AirDrop, checked in the second half, is
// offered as soon as its switch is on.
TEST_F(ServiceExecutorsTest, photosCountAsOnOnlyWhileTheirSwitchIsOnAndAccessIsGiven)
{
    EXPECT_FALSE(registry.capabilities().contains(QStringLiteral("photos")));
    switches->set(QStringLiteral("settings.service.photos"), true);
    EXPECT_FALSE(registry.capabilities().contains(QStringLiteral("photos"))) << "no access to the library yet";
    ASSERT_TRUE(photos->requestAccess());
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("photos")));

    EXPECT_FALSE(registry.capabilities().contains(QStringLiteral("airdrop")));
    switches->set(QStringLiteral("settings.service.airdrop"), true);
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("airdrop")));
}

// Unwraps all three layers, Tracked, ServiceGate and AppleTVExecutor, and then shows which switch
// the gate listens to.
TEST_F(ServiceExecutorsTest, appleTVFollowsTheAppControlSwitch)
{
    const auto appleTV = std::dynamic_pointer_cast<Tracked>(registry.executor(JobKind::appletvStatus));
    ASSERT_TRUE(appleTV);
    const auto gated = std::dynamic_pointer_cast<ServiceGate>(appleTV->inner());
    ASSERT_TRUE(gated);
    EXPECT_EQ(gated->service(), AppleService::appletv);
    EXPECT_TRUE(std::dynamic_pointer_cast<AppleTVExecutor>(gated->inner()));
    for (const JobKind& kind : { JobKind::appletvList, JobKind::appletvPair, JobKind::appletvKeys })
        EXPECT_EQ(registry.executor(kind), appleTV);

    EXPECT_FALSE(registry.capabilities().contains(QStringLiteral("appletv")));
    const auto refusal = executorErrorOf(appleTV->precheck(job(JobKind::appletvList)));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message(), "Apple TV is turned off in the Tandrel app on this device. Only the user can turn it on there.");
    EXPECT_EQ(refusal->code(), ErrorCode::blocked);

    switches->set(QStringLiteral("settings.service.appletv"), true);
    EXPECT_FALSE(registry.capabilities().contains(QStringLiteral("appletv"))) << "Apple TV has no switch of its own";
    switches->set(QStringLiteral("settings.appControl"), true);
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("appletv")));
    EXPECT_FALSE(executorErrorOf(appleTV->precheck(job(JobKind::appletvList))));
    // The TV service follows the app control switch as well, as no switch of its own was set.
    // Drive stays off, so that switch does not turn on services in general.
    EXPECT_TRUE(ServiceExecutors::isOn(AppleService::tv, *switches));
    EXPECT_FALSE(ServiceExecutors::isOn(AppleService::drive, *switches));
}
