/*
 * Runs Apple TV jobs through the executor against a fake device on a local port, with fake pairing
 * and remote parts attached to it. Jobs go in as a kind with JSON arguments and come back as JSON
 * or as an executor error, and the tests compare the exact text of either. Pairing takes two jobs:
 * the first leaves a connection waiting, the second brings the code and saves the credentials that
 * later jobs connect with. Time is faked too, so pauses and the pairing time limit are checked
 * without waiting.
 */
#include "MacBridge/AppleTV/AppleTVExecutor.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "FakeAppleTV/FakeAppleTV.h"
#include "FakeAppleTV/FakePairing.h"
#include "FakeAppleTV/FakeRemote.h"
#include "MacBridge/AppleTV/BonjourAppleTVNetwork.h"
#include "MacBridge/AppleTV/KeychainAppleTVPairingStore.h"
#include "MacBridge/AppleTV/MemoryAppleTVPairingStore.h"
#include "Platform/MemoryKeychain.h"
#include "Platform/MemoryLocalServices.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

const QString livingRoom = "Living Room";
// Filler for entries that are only listed, replaced or kept. Tests that drive the device pair with
// the fake first and use the credentials that gives them.
const CompanionCredentials someCredentials { QByteArray(32, '\x01'), "OTHER-TV", QByteArray(32, '\x02'), "MAC" };

// The id in the record ties an announced device to a saved pairing, whatever name either of them
// carries. The model is what the device list reports.
LocalService appleTVService(const QString& name, const QString& id)
{
    return { name, BonjourAppleTVNetwork::service, "local", { { "rpMd", "AppleTV6,2" }, { "rpMRtID", id } } };
}

// The executor is declared last because its initialiser uses the services, the store and
// options(), whose closures refer to the other members.
class AppleTVExecutorTest : public testing::Test {
protected:
    AppleTVExecutorTest()
    {
        // Runs after the executor has been built, so the device has to be found when a job runs,
        // not at construction.
        services->announce(appleTVService(livingRoom, "TV-1"), LocalServiceAddress { "127.0.0.1", appleTV.port() });
    }

    AppleTVExecutor::Options options()
    {
        AppleTVExecutor::Options made;
        // Returns at once and notes the length of the pause, together with how many requests the
        // remote had received by then. That second number shows where between the requests a pause
        // fell.
        made.sleep = [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            sleeps.append(wait);
            sleptAfter.append(int(remote.requests().size()));
            co_return;
        };
        // Reads the member at each call, so a test moves time forward by adding to it.
        made.clock = [this] { return now; };
        return made;
    }

    // A first pairing call leaves its connection open for the second.
    JSONValue run(const JobKind& kind, JSONObject args = {}, bool leavesOpen = false)
    {
        Job job;
        job.id = "job";
        job.kind = kind;
        job.args = std::move(args);
        JSONValue answer = awaitTask(executor.run(job));
        // The count covers every connection made so far in the test, so one left over from an
        // earlier job is caught as well. The wait is there because the fake may notice a close a
        // little after the job has answered.
        if (!leavesOpen)
            EXPECT_TRUE(appleTV.waitForClosedConnections(appleTV.connections(), 2000)) << "a connection was left open";
        return answer;
    }

    // Expects the job to fail with the general failed code and hands back the error, so that the
    // caller can compare its message.
    ExecutorError failure(const JobKind& kind, JSONObject args = {}, bool leavesOpen = false)
    {
        Job job;
        job.id = "job";
        job.kind = kind;
        job.args = std::move(args);
        const auto error = executorErrorOf(executor.run(job));
        if (!leavesOpen)
            EXPECT_TRUE(appleTV.waitForClosedConnections(appleTV.connections(), 2000)) << "a connection was left open";
        if (!error) {
            ADD_FAILURE() << "the job succeeded";
            // The test is already marked as failed here. An empty error lets the caller go on to
            // its own comparison.
            return ExecutorError("", ErrorCode::failed);
        }
        EXPECT_EQ(error->code(), ErrorCode::failed) << error->message().toStdString();
        return *error;
    }

    void startPairing(JSONObject args = {}) { run(JobKind::appletvPair, std::move(args), true); }
    // Both calls carry the same arguments, so a device named in the first is named in the second
    // too. The code is the one the fake accepts until setCode changes it.
    void pair(JSONObject args = {})
    {
        startPairing(args);
        args["code"] = "1234";
        run(JobKind::appletvPair, args);
    }

    fake::FakeAppleTV appleTV;
    fake::FakePairing pairing { appleTV };
    fake::FakeRemote remote { appleTV };
    std::shared_ptr<MemoryLocalServices> services = std::make_shared<MemoryLocalServices>();
    std::shared_ptr<MemoryAppleTVPairingStore> store = std::make_shared<MemoryAppleTVPairingStore>();
    // Counted in milliseconds: the five minutes a pairing may wait are 300,000 here.
    double now = 1'000'000;
    QList<std::chrono::milliseconds> sleeps;
    QList<int> sleptAfter;
    AppleTVExecutor executor { std::make_shared<BonjourAppleTVNetwork>(services, 2), store, "Tandrel", options() };
};

// Comparing whole strings pins the order of the keys and would show an extra field that a lookup
// by name would miss.
std::string text(const JSONValue& value) { return JSCompatibleJSON::stringify(value).toStdString(); }

} // namespace

TEST_F(AppleTVExecutorTest, listsWhatIsOnTheNetworkAndWhatIsSaved)
{
    // Has no address to resolve, which is enough for listing: the job must not need to connect.
    services->announce(appleTVService("bedroom", "TV-2"), std::nullopt);
    store->save({ SavedAppleTV { "TV-2", "Bedroom TV", someCredentials }, SavedAppleTV { "TV-9", "Attic", someCredentials } });
    // TV-2 counts as paired by its id and shows its announced name, not the saved one. Devices on
    // the network come first, sorted without regard to case, so bedroom stands before Living Room.
    // Attic is only saved, so it comes last with an empty model.
    EXPECT_EQ(text(run(JobKind::appletvList)),
        R"({"devices":[{"model":"AppleTV6,2","name":"bedroom","on_network":true,"paired":true},)"
        R"({"model":"AppleTV6,2","name":"Living Room","on_network":true,"paired":false},)"
        R"({"model":"","name":"Attic","on_network":false,"paired":true}]})");
    // The single browse lasts three seconds.
    EXPECT_EQ(services->browses(), QList<std::chrono::milliseconds>({ std::chrono::milliseconds(3000) }));

    services->clear();
    store->save({});
    EXPECT_EQ(text(run(JobKind::appletvList)),
        R"({"devices":[],"note":"No Apple TV answered on this Mac's network. The Apple TV must be on the same network )"
        R"(as the Mac; in System Settings, Privacy & Security, Local Network, Tandrel must be allowed."})");
}

TEST_F(AppleTVExecutorTest, pairsInTwoCallsAndSavesThePairing)
{
    // Set up for the replacement below: TV-1 shares the id of the device being paired, TV-8 shares
    // its name but for case, and TV-7 shares neither.
    store->save({ SavedAppleTV { "TV-1", "old name", someCredentials }, SavedAppleTV { "TV-7", "Kitchen", someCredentials },
        SavedAppleTV { "TV-8", "living room", someCredentials } });
    // The blanks around the name and its case do not matter, and the answer gives the name as
    // announced.
    EXPECT_EQ(text(run(JobKind::appletvPair, { { "device", " living room " } }, true)),
        R"({"code_shown":true,"device":"Living Room","next":"The Apple TV now shows a 4-digit code. Ask the user for )"
        R"(it, then call appletv_pair again with device and code."})");
    EXPECT_EQ(executor.pending().count(), 1);
    EXPECT_EQ(appleTV.closedConnections(), 0) << "the waiting pairing keeps its connection";

    // No device is named, so the code goes to the one pairing that waits. Blanks and hyphens are
    // dropped: \"1 2-3 4\" is read as 1234.
    EXPECT_EQ(text(run(JobKind::appletvPair, { { "code", "1 2-3 4" } })), R"({"device":"Living Room","paired":true})");
    EXPECT_EQ(executor.pending().count(), 0);
    ASSERT_EQ(pairing.controllers().size(), 1);
    EXPECT_EQ(pairing.controllers()[0].name, "Tandrel");

    // The entries of the same id or name are replaced; the others keep their order.
    const QList<SavedAppleTV> saved = store->items();
    // Two of the three old entries give way to the new one, which is added at the end after
    // Kitchen.
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].id, "TV-7");
    EXPECT_EQ(saved[1].id, "TV-1");
    EXPECT_EQ(saved[1].name, livingRoom);
    EXPECT_EQ(saved[1].credentials.deviceID, pairing.identifier());
}

TEST_F(AppleTVExecutorTest, theCodeIsFourDigitsOfAnyScript)
{
    startPairing();
    // Compared after the loop to show that a malformed code is turned down without sending the
    // device anything.
    const int framesBefore = int(appleTV.frames().size());
    const struct {
        const char* name;
        // The last two have four characters and would pass a check of length alone. The half and
        // the roman four have a numeric value in Unicode but are not decimal digits.
        QString code;
    } refused[] = {
        { "three digits", "123" },
        { "five digits", "12345" },
        { "a half", "12½4" },
        { "a roman four", "123Ⅳ" },
    };
    for (const auto& c : refused) {
        EXPECT_EQ(failure(JobKind::appletvPair, { { "code", c.code } }, true).message(), "The code is the 4 digits the Apple TV shows.")
            << c.name;
        // A malformed code leaves the pairing waiting, so the user can type it again. A
        // well-formed but wrong one does not.
        EXPECT_EQ(executor.pending().count(), 1) << c.name;
    }
    EXPECT_EQ(appleTV.frames().size(), framesBefore);
    // Full-width digits are the digits they stand for.
    EXPECT_EQ(text(run(JobKind::appletvPair, { { "code", "１２３４" } })), R"({"device":"Living Room","paired":true})");
    // The same holds for Arabic-Indic digits, which here spell 5678. The first pairing is used up,
    // so a new one has to be started.
    pairing.setCode("5678");
    startPairing();
    EXPECT_EQ(text(run(JobKind::appletvPair, { { "code", "٥٦٧٨" } })), R"({"device":"Living Room","paired":true})");
}

TEST_F(AppleTVExecutorTest, aWrongCodeUsesUpThePairing)
{
    // Makes 1234 a code of the right form that the device rejects.
    pairing.setCode("9999");
    startPairing();
    EXPECT_EQ(failure(JobKind::appletvPair, { { "code", "1234" } }).message(),
        "That code didn't match. Pair again and enter the code the Apple TV shows now.");
    // Even the right code comes too late, because the failed attempt ended the pairing and closed
    // its connection.
    EXPECT_EQ(failure(JobKind::appletvPair, { { "code", "9999" } }).message(),
        "No pairing is waiting for a code (or it took longer than 5 minutes). Call appletv_pair without a code first; "
        "the Apple TV then shows a new code.");
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(AppleTVExecutorTest, aPairingWaitsFiveMinutesAtMost)
{
    startPairing();
    // The limit itself still counts as waiting. One millisecond more, added below, ends it.
    now += 300'000;
    executor.pending().prune();
    EXPECT_EQ(executor.pending().count(), 1) << "exactly 300 seconds still waits";
    now += 1;
    // No prune is called by hand this time: the job has to drop the expired pairing itself, and
    // that closes its connection.
    EXPECT_TRUE(failure(JobKind::appletvPair, { { "code", "1234" } }).message().startsWith("No pairing is waiting for a code"));
    EXPECT_TRUE(appleTV.waitForClosedConnections(1));

    // A second first call replaces the first, closing its connection.
    startPairing();
    startPairing();
    EXPECT_EQ(executor.pending().count(), 1);
    // Of three connections two are closed, the expired one and the one just replaced. The third
    // belongs to the pairing that still waits.
    EXPECT_TRUE(appleTV.waitForClosedConnections(2));
}

TEST_F(AppleTVExecutorTest, drivesThePairedAppleTV)
{
    pair();
    remote.apps = { { "com.x.music", fake::Value::of("Music") }, { "com.x.tv", fake::Value::of("TV") } };
    // State 4 is reported as idle.
    remote.attentionState = fake::Value::of(4);
    EXPECT_EQ(text(run(JobKind::appletvStatus)), R"({"device":"Living Room","power":"idle"})");
    // The one browse counted is from the first pairing call, so the status job went by the saved
    // name alone.
    EXPECT_TRUE(services->browses().size() == 1) << "a saved pairing needs no browse";
    EXPECT_EQ(text(run(JobKind::appletvApps)),
        R"({"apps":[{"id":"com.x.music","name":"Music"},{"id":"com.x.tv","name":"TV"}],"device":"Living Room"})");
    // The name matches without regard to case.
    EXPECT_EQ(text(run(JobKind::appletvOpen, { { "app", "tv" } })), R"({"device":"Living Room","opened":"TV","woke":false})");
    // Part of a name is enough: \"usi\" is found only in Music.
    EXPECT_EQ(text(run(JobKind::appletvOpen, { { "app", "usi" } })), R"({"device":"Living Room","opened":"Music","woke":false})");
    EXPECT_EQ(text(run(JobKind::appletvOpen, { { "url", "https://x" } })),
        R"({"device":"Living Room","opened":"https://x","woke":false})");
    const auto launches = remote.requests("_launchApp");
    ASSERT_EQ(launches.size(), 3);
    // An app is launched by the id looked up for its name, while an address goes out unchanged in
    // a field of its own.
    EXPECT_EQ(launches[0].content["_bundleID"].text, "com.x.tv");
    EXPECT_EQ(launches[1].content["_bundleID"].text, "com.x.music");
    EXPECT_EQ(launches[2].content["_urlS"].text, "https://x");
    EXPECT_EQ(remote.requests("_systemInfo")[0].content["name"].text, "Tandrel");

    EXPECT_EQ(failure(JobKind::appletvOpen, { { "app", "Photos" } }).message(),
        "Living Room has no app called “Photos”. Its apps: Music, TV.");
}

TEST_F(AppleTVExecutorTest, wakesASleepingAppleTVBeforeOpening)
{
    pair();
    // State 1 stands for a sleeping device, which has to be woken before it is asked to open
    // something.
    remote.attentionState = fake::Value::of(1);
    EXPECT_EQ(text(run(JobKind::appletvOpen, { { "url", "https://x" } })),
        R"({"device":"Living Room","opened":"https://x","woke":true})");
    // The pause gives the device time to come up between the wake press and the launch.
    EXPECT_EQ(sleeps, QList<std::chrono::milliseconds>({ std::chrono::milliseconds(1500) }));
    const auto presses = remote.requests("_hidC");
    // Waking is a single request with code 13, unlike an ordinary key, which takes two.
    ASSERT_EQ(presses.size(), 1);
    EXPECT_EQ(presses[0].content["_hidC"].integer, 13);

    // If the state cannot be read, the job opens the address anyway, without a wake press, and
    // says so.
    remote.refused.insert("FetchAttentionState");
    EXPECT_EQ(text(run(JobKind::appletvOpen, { { "url", "https://y" } })),
        R"({"device":"Living Room","opened":"https://y","woke":false})");
}

TEST_F(AppleTVExecutorTest, pressesKeysWithPausesBetween)
{
    pair();
    EXPECT_EQ(text(run(JobKind::appletvKeys, { { "keys", JSONValue::array({ "BACK", "OK" }) }, { "hold", true } })),
        R"({"device":"Living Room","pressed":["BACK","OK"]})");
    const auto presses = remote.requests("_hidC");
    // Each key sends two requests, so BACK has the first two and OK the last two. Key names are
    // accepted in upper case and come back as they were given.
    ASSERT_EQ(presses.size(), 4);
    EXPECT_EQ(presses[0].content["_hidC"].integer, 5);
    EXPECT_EQ(presses[2].content["_hidC"].integer, 6);
    // Two keys have one gap, hence one pause of 250 ms and none after the last key. The hold
    // argument has no effect here.
    EXPECT_EQ(sleeps, QList<std::chrono::milliseconds>({ std::chrono::milliseconds(250) })) << "two keys are never held";
    // Counted from the end, because the total also includes requests other than presses. Two
    // requests were still to come when the pause began, so it fell between the keys.
    EXPECT_EQ(sleptAfter, QList<int>({ int(remote.requests().size()) - 2 }));

    // The list keeps growing from job to job, so it is emptied before the next one is measured.
    sleeps.clear();
    run(JobKind::appletvKeys, { { "keys", JSONValue::array({ "select" }) }, { "hold", true } });
    // A single key can be held, for one second.
    EXPECT_EQ(sleeps, QList<std::chrono::milliseconds>({ std::chrono::milliseconds(1000) }));

    // Thirty is the most a job may carry. With two requests each they add 60 to the 4 and 2 sent
    // before.
    JSONArray thirty(30, JSONValue("up"));
    run(JobKind::appletvKeys, { { "keys", thirty } });
    EXPECT_EQ(remote.requests("_hidC").size(), 4 + 2 + 60);
}

TEST_F(AppleTVExecutorTest, refusesBadArgumentsBeforeAnyTraffic)
{
    // The message lists the buttons in alphabetical order, all 25 of them, the number that keys()
    // is checked for further down.
    const QString buttons = "back, channel_down, channel_up, down, guide, home, left, menu, ok, page_down, page_up, pause, "
                            "play, play_pause, power_off, power_on, right, screensaver, select, siri, sleep, up, "
                            "volume_down, volume_up, wake";
    // A blank before a key makes it unknown, although device names are trimmed. An app given as a
    // number counts as not given, so that case gets the same message as giving both.
    const struct {
        const char* name;
        JobKind kind;
        JSONObject args;
        QString message;
    } cases[] = {
        { "no keys", JobKind::appletvKeys, {}, "\"keys\" is a list of 1 to 30 buttons." },
        { "31 keys", JobKind::appletvKeys, { { "keys", JSONArray(31, JSONValue("up")) } }, "\"keys\" is a list of 1 to 30 buttons." },
        { "an unknown key", JobKind::appletvKeys, { { "keys", JSONValue::array({ "up", "Jump" }) } },
            "Unknown button “Jump”. Buttons: " + buttons + "." },
        { "a key with a blank", JobKind::appletvKeys, { { "keys", JSONValue::array({ " up" }) } },
            "Unknown button “ up”. Buttons: " + buttons + "." },
        { "both app and url", JobKind::appletvOpen, { { "app", "TV" }, { "url", "https://x" } },
            "Give exactly one of \"app\" (a name or bundle id from appletv_list_apps) or \"url\"." },
        { "neither app nor url", JobKind::appletvOpen, { { "app", 5 } },
            "Give exactly one of \"app\" (a name or bundle id from appletv_list_apps) or \"url\"." },
        { "an unknown kind", JobKind("appletv.jump"), {}, "Unknown Apple TV job." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.kind, c.args).message(), c.message) << c.name;
    // Nothing is paired in this test. Had the device been chosen before the arguments were
    // checked, the messages would be about pairing and a browse would have been made.
    EXPECT_TRUE(services->browses().isEmpty());
    EXPECT_EQ(appleTV.connections(), 0);
}

TEST_F(AppleTVExecutorTest, choosesTheDevice)
{
    const QString notPaired = "This Mac isn't paired with Living Room yet. Call appletv_pair with device “Living Room”: "
                              "the Apple TV shows a 4-digit code, then call it again with the code.";
    // With nothing saved the job looks at the network, finds the one device there and names it in
    // the advice.
    EXPECT_EQ(failure(JobKind::appletvStatus).message(), notPaired);
    EXPECT_EQ(failure(JobKind::appletvStatus, { { "device", "Den" } }).message(),
        "No Apple TV called “Den” answered. Apple TVs on the network: Living Room.");

    services->announce(appleTVService("Den", "TV-3"), std::nullopt);
    // Pairing without a device only works when a single one is on the network. Names found there
    // are listed in order, not as announced.
    EXPECT_EQ(failure(JobKind::appletvPair).message(),
        "Several Apple TVs are on the network: Den, Living Room. Say which one with \"device\".");
    services->clear();
    EXPECT_EQ(failure(JobKind::appletvPair).message(),
        "No Apple TV answered on this Mac's network. It must be on the same network as the Mac, and Tandrel must be "
        "allowed under System Settings, Privacy & Security, Local Network.");
    EXPECT_EQ(failure(JobKind::appletvStatus, { { "device", "Den" } }).message(),
        "No Apple TV called “Den” answered. Apple TVs on the network: none.");

    // A first pairing call looks at the network only, even for a name that is saved.
    store->save({ SavedAppleTV { "TV-4", "Cellar", someCredentials } });
    EXPECT_EQ(failure(JobKind::appletvPair, { { "device", "Cellar" } }).message(),
        "No Apple TV called “Cellar” answered. Apple TVs on the network: none.");

    store->save({ SavedAppleTV { "TV-1", "Den", someCredentials }, SavedAppleTV { "TV-2", "Attic", someCredentials } });
    // Taken first because the browses of the jobs above are still counted.
    const int browses = int(services->browses().size());
    // Saved names keep the order they were saved in, so Den stands before Attic.
    EXPECT_EQ(failure(JobKind::appletvStatus).message(),
        "Several Apple TVs are paired: Den, Attic. Say which one with \"device\".");
    EXPECT_EQ(services->browses().size(), browses) << "the saved pairings decide without a browse";
    // A line break around the name is not a blank: nothing fits, so the network is asked.
    EXPECT_TRUE(failure(JobKind::appletvStatus, { { "device", "\nden" } }).message().startsWith("No Apple TV called “\nden”"));
}

TEST_F(AppleTVExecutorTest, aRenamedAppleTVIsFoundByItsId)
{
    pair();
    // The Apple TV is now announced under another name, with the same id.
    services->clear();
    // The address is unchanged, so only the name decides whether a job gets through.
    services->announce(appleTVService("Family Room", "TV-1"), LocalServiceAddress { "127.0.0.1", appleTV.port() });
    // Without a device the saved name is tried, and does not resolve.
    const ExecutorError error = failure(JobKind::appletvStatus);
    // Only the start is compared, since the text in the brackets is the reason the connection
    // failed.
    EXPECT_TRUE(error.message().startsWith("Could not reach the Apple TV (")) << error.message().toStdString();
    // The new name fits no saved entry, so the network is asked, and the id found there leads to
    // the saved pairing.
    EXPECT_EQ(text(run(JobKind::appletvStatus, { { "device", "family room" } })), R"({"device":"Family Room","power":"awake"})");
    // One device and not two: the saved entry has the same id, so it is not listed again under its
    // old name.
    EXPECT_EQ(text(run(JobKind::appletvList)),
        R"({"devices":[{"model":"AppleTV6,2","name":"Family Room","on_network":true,"paired":true}]})");
}

TEST_F(AppleTVExecutorTest, companionFailuresComeWithTheirOwnTexts)
{
    pair();
    // The fake forgets this Mac while the store still holds the pairing, so the saved credentials
    // are refused on the next connection.
    pairing.removeController(pairing.controllers()[0].id);
    EXPECT_EQ(failure(JobKind::appletvStatus).message(),
        "The Apple TV no longer accepts this Mac's pairing (it may have been removed in its settings). Pair again.");
    // The refusal comes while connecting, before a single request is sent to the remote part.
    EXPECT_TRUE(remote.requests().isEmpty());
}

TEST_F(AppleTVExecutorTest, announcesItsKindsAndDescribesThem)
{
    EXPECT_EQ(executor.capabilities(), QStringList({ "appletv" }));
    const std::vector<JobKind> kinds = executor.kinds();
    ASSERT_EQ(kinds.size(), 6u);
    // The order is checked at both ends, with listing first and keys last.
    EXPECT_EQ(kinds[0], JobKind::appletvList);
    EXPECT_EQ(kinds[5], JobKind::appletvKeys);
    EXPECT_EQ(AppleTVExecutor::keys().size(), 25u);
    Job job;
    job.kind = JobKind::appletvPair;
    job.args = { { "device", "Den" } };
    // The text says that a code will appear, as this job carries none yet.
    EXPECT_EQ(awaitTask(executor.describe(job)), "Start pairing with the Apple TV “Den” (it shows a code)");
}

// A keychain that cannot be read must not lose the pairings it holds to the new one.
TEST_F(AppleTVExecutorTest, aPairingThatCannotBeSavedSaysSoAndKeepsTheOthers)
{
    auto keychain = std::make_shared<MemoryKeychain>();
    auto pairings = std::make_shared<KeychainAppleTVPairingStore>(keychain, "app.tandrel.mac");
    // Saved beforehand as the entry that must survive both failures below.
    const SavedAppleTV kitchen { "TV-7", "Kitchen", someCredentials };
    awaitTask(pairings->save({ kitchen }));
    // A second executor on the same services and clock. It differs from the fixture's in its
    // store, which can be made to fail.
    AppleTVExecutor withKeychain(std::make_shared<BonjourAppleTVNetwork>(services, 2), pairings, "Tandrel", options());
    Job first;
    first.kind = JobKind::appletvPair;
    Job second = first;
    second.args = { { "code", "1234" } };

    awaitTask(withKeychain.run(first));
    // Refused only between the two calls. The saved list has to be read before the new entry can
    // join it, and a failed read must not pass for an empty list, or saving would wipe out
    // Kitchen.
    keychain->refuseReads(KeychainStatus::interactionNotAllowed);
    // The device has accepted the code by now, so the message says that pairing worked and only
    // saving failed.
    const auto error = executorErrorOf(withKeychain.run(second));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, ExecutorError("Paired, but this Mac could not save the pairing in the keychain: Keychain error -25308.",
                          ErrorCode::failed));
    EXPECT_TRUE(appleTV.waitForClosedConnections(appleTV.connections(), 2000));
    // Reads have to work again before the test can see what the keychain still holds.
    keychain->refuseReads(KeychainStatus::success);
    EXPECT_EQ(awaitTask(pairings->load()), QList<SavedAppleTV>({ kitchen }));

    // The first pairing was used up although it could not be saved, so the write failure needs a
    // new one.
    awaitTask(withKeychain.run(first));
    keychain->refuseWrites(KeychainStatus::interactionNotAllowed);
    EXPECT_EQ(executorErrorOf(withKeychain.run(second))->message(),
        "Paired, but this Mac could not save the pairing in the keychain: Keychain error -25308.");
    keychain->refuseWrites(KeychainStatus::success);
    // A refused write must leave the old list whole, with neither the new entry added nor Kitchen
    // lost.
    EXPECT_EQ(awaitTask(pairings->load()), QList<SavedAppleTV>({ kitchen }));
}
