/*
 * Drives the model behind the Apple apps pane without loading its QML: the service rows, the Apple
 * Home row, the paired Apple TVs and the forgetting of one. The fixture puts a keychain that can
 * refuse reads or writes under a window harness, and the pane model works on that harness's
 * environment. Pairings are saved first and the pane opened afterwards, since it reads the list
 * when it opens. The read and the forgetting finish later, and the model's refresh counter tells
 * the tests when. Outcomes are then read from the pane, the keychain and the newest log line.
 */
#include "Tandrel/Panes/AppleAppsPaneModel.h"

#include "DeviceBridge/Model/JobKind.h"
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/AppleTV/KeychainAppleTVPairingStore.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Home/HomeHelperSwitch.h"
#include "support/Await.h"
#include "support/FaultyKeychain.h"
#include "support/WindowHarness/WindowHarness.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The id also goes into the credentials, so two TVs differ there as well. Calling this again with
// the same arguments builds an equal value, which the check of the saved list relies on.
SavedAppleTV tv(const QString& id, const QString& name)
{
    return { id, name, CompanionCredentials { "device-key", id.toUtf8(), "client-secret", "client-id" } };
}

// The pane's model over the windows' model, on a keychain that the test can make refuse the
// pairings' reads or writes.
struct AppleAppsPaneModelTest : testing::Test {
    explicit AppleAppsPaneModelTest(JSONObject info = {})
        : harness(WindowHarness::Options { .keychain = keychain, .info = std::move(info) })
    {
    }

    // Waits until the save has ended, so that a pane opened next finds the list in place.
    void pair(QList<SavedAppleTV> list)
    {
        awaitTask(harness.model().appleTVPairings()->save(std::move(list)));
    }

    // Builds the pane's model, as showing the pane does, once the list is read.
    std::unique_ptr<AppleAppsPaneModel> open()
    {
        auto pane = std::make_unique<AppleAppsPaneModel>();
        pane->setEnvironment(&harness.environment());
        // A counter above 0 means the first read is done. EXPECT is used because ASSERT returns
        // without a value and so does not compile in a function that returns one.
        EXPECT_TRUE(WindowHarness::waitFor([&] { return pane->refresh() > 0; }));
        return pane;
    }

    // Goes through the whole confirmation. The question closes at once, while the removal ends
    // later and raises the counter whether it succeeded or not, which lets the failure tests use
    // this helper too. The counter is noted before asking, so a quick finish is not missed.
    void forget(AppleAppsPaneModel& pane, const QString& id)
    {
        const int before = pane.refresh();
        pane.askToForget(id);
        ASSERT_TRUE(pane.forgetShown());
        pane.confirmForget();
        EXPECT_FALSE(pane.forgetShown());
        EXPECT_TRUE(WindowHarness::waitFor([&] { return pane.refresh() > before; }));
    }

    QStringList names(const AppleAppsPaneModel& pane) const
    {
        QStringList list;
        for (const auto& tv : pane.paired())
            list << tv.name;
        return list;
    }

    // The log keeps its newest entry in front. Something must have been logged before this is
    // called, as front() needs an entry.
    QString newestLine() { return harness.model().log().entries().front().text; }

    void turnAppControl(bool on)
    {
        // Waits for the switch to be stored. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(awaitTask(harness.model().settings().set(MacSettings::Switch::appControl, on, harness.model().log())));
    }

    // Must stay declared before harness: members are built in the order of their declaration, and
    // the constructor hands this pointer to the harness's options. The tests keep using it
    // afterwards to switch the refusals on and off.
    std::shared_ptr<FaultyKeychain> keychain = std::make_shared<FaultyKeychain>();
    WindowHarness harness;
    // The name given to refuseReadsOf and refuseWritesOf. It begins with the "app.tandrel.windows"
    // that the tests pass to KeychainAppleTVPairingStore, so the two belong together.
    const QString pairings = QStringLiteral("app.tandrel.windows.appletv.pairings");
};

// Adds the page address that makes Apple Home available to offer. It is passed down to the base
// because the harness takes its info when it is built.
struct AppleAppsWithHomePageTest : AppleAppsPaneModelTest {
    AppleAppsWithHomePageTest()
        : AppleAppsPaneModelTest({ { QStringLiteral("TDAppleHomeGetURL"), JSONValue(QStringLiteral("https://example.com/home")) } })
    {
    }
};

} // namespace

TEST_F(AppleAppsPaneModelTest, EightServiceRowsInOrderWithTheirDetailsAndInfo)
{
    const auto pane = open();
    struct Row {
        const char* title;
        const char* detail;
        const char* info;
    };
    // The order counts: rows are compared by index, and the switch test at the end finds Notes at
    // index 3.
    const Row expected[] = {
        { "Reminders", "See, add, change, complete and delete reminders.", "" },
        { "Calendar", "See, add, change and delete calendar events.", "" },
        { "Contacts", "Find, add, change and delete contacts. Contact notes are never read.", "" },
        { "Notes", "See, write, change and delete notes. Locked notes stay locked.", "" },
        { "iCloud Drive", "See, read, save, move and delete files in iCloud Drive.",
            "On a Mac that keeps Desktop and Documents in iCloud, they are in here too. Folders that hold keys or passwords are never opened." },
        { "Photos", "See photos and albums, save images, organize and delete.", "" },
        { "Messages", "Read conversations and send messages. You choose what asks you first in your AI agent's settings.", "" },
        { "AirDrop", "AirDrop a file or photo. You pick the nearby device.", "You pick the nearby device in the AirDrop window." },
    };
    const QVariantList rows = pane->serviceRows();
    // Has to stop the test on a mismatch, because the loop runs over the model's rows and a ninth
    // one would read past the end of expected.
    ASSERT_EQ(rows.size(), 8);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows[i].toMap();
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(row["title"], expected[i].title);
        EXPECT_EQ(row["detail"], expected[i].detail);
        EXPECT_EQ(row["info"], expected[i].info);
        // The flag is set on the Messages row alone.
        EXPECT_EQ(row["messages"].toBool(), row["title"] == "Messages");
        EXPECT_FALSE(row["on"].toBool());
        // No Apple app is installed here.
        EXPECT_EQ(row["iconBundleID"], "");
    }
    EXPECT_EQ(pane->messagesNote(),
        "You choose what asks you first in your AI agent's settings. Reading needs Full Disk Access for Tandrel.");
}

TEST(AppleAppsPaneModel, TheAppleHomeRowFollowsItsStateAndMovesOnlyWhilePairedAndNotSettingUp)
{
    using State = AppleHomeRow::State;
    using HomeRow = AppleAppsPaneModel::HomeRow;
    // Holds the row as it looks without a pairing. The paired row is worked out from it in the
    // loop, so the table needs one entry for each state.
    struct Row {
        State state;
        HomeRow unpaired;
    };
    const Row rows[] = {
        { State::off(), { "Your AI agent controls your Apple Home through this Mac. Leave this Mac on and plugged in.", false, "Off", "neutral", false } },
        { State::settingUp(), { "Getting Apple Home ready on this Mac. This takes a moment.", true, "Setting up", "accent", false } },
        { State::on(), { "Your AI agent can control your Apple Home through this Mac.", true, "On", "ok", false } },
        { State::needsAttention("Apple Home didn't start."), { "Apple Home didn't start.", false, "Needs attention", "warn", false } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qPrintable(row.unpaired.pill));
        EXPECT_EQ(AppleAppsPaneModel::homeRow(row.state, false), row.unpaired);
        HomeRow paired = row.unpaired;
        // Pairing changes nothing but whether the switch can be moved. The "Off" row goes from
        // false to true, for example, while "Setting up" stays false although its switch is shown
        // on.
        paired.enabled = row.state.kind != State::Kind::settingUp;
        EXPECT_EQ(AppleAppsPaneModel::homeRow(row.state, true), paired);
    }
}

TEST_F(AppleAppsPaneModelTest, TheAppleHomeRowIsLeftOutWhileAppleHomeCannotBeOffered)
{
    // The harness's info names no page here and the helper is not available, so there is nothing
    // to offer.
    EXPECT_FALSE(harness.model().homeHelper().isAvailable());
    EXPECT_FALSE(open()->homeShown());
}

TEST_F(AppleAppsWithHomePageTest, TheAppleHomeRowShowsWhileThereIsAPageToGetItFrom)
{
    const auto pane = open();
    EXPECT_TRUE(pane->homeShown());
    // Nothing is set up or paired, so the row equals the plain off state with its switch fixed.
    EXPECT_EQ(pane->homeRow(), AppleAppsPaneModel::homeRow(AppleHomeRow::State::off(), false));
}

TEST_F(AppleAppsPaneModelTest, PairedAppleTVsShowWhileAppControlIsOnOrATVIsPaired)
{
    // Takes the cases in turn: switch off and no TV hides the section, switch on shows it even
    // when empty, and switch off with one TV shows it again.
    EXPECT_FALSE(open()->pairedShown());

    turnAppControl(true);
    auto pane = open();
    EXPECT_TRUE(pane->pairedShown());
    EXPECT_TRUE(pane->paired().isEmpty());

    turnAppControl(false);
    // The same pane is asked again without being reopened, so it has to follow the switch by
    // itself.
    EXPECT_FALSE(pane->pairedShown());
    pair({ tv("a", "Den") });
    // Opened anew, because the pairing was saved past the old pane and the list is read on
    // opening.
    pane = open();
    EXPECT_TRUE(pane->pairedShown());
    EXPECT_EQ(names(*pane), QStringList { "Den" });
}

TEST_F(AppleAppsPaneModelTest, NamesAreInTheFindersOrder)
{
    // Case is ignored and digits compare as numbers, so 2 comes before 10. Comparing character
    // codes would put "Living Room 10" ahead of "living room 2", as a capital L sorts before a
    // small one.
    pair({ tv("a", "Living Room 10"), tv("b", "living room 2"), tv("c", "Den") });
    EXPECT_EQ(names(*open()), (QStringList { "Den", "living room 2", "Living Room 10" }));
}

TEST(AppleAppsPaneModel, TheConfirmationIsTitledByTheTVsName)
{
    EXPECT_EQ(AppleAppsPaneModel::forgetTitle(AppleAppsPaneModel::PairedAppleTV { "a", "Den" }), "Forget Den?");
    // A TV without a name gets a general title, so the question never reads "Forget ?".
    EXPECT_EQ(AppleAppsPaneModel::forgetTitle(AppleAppsPaneModel::PairedAppleTV { "a", "" }), "Forget this Apple TV?");
}

TEST_F(AppleAppsPaneModelTest, ForgettingTheLastTVWithAppControlOffRemovesTheSection)
{
    pair({ tv("a", "Den"), tv("b", "Kitchen") });
    const auto pane = open();
    pane->askToForget("a");
    EXPECT_EQ(pane->forgetTitle(), "Forget Den?");
    // Cancelling has to close the question and leave both TVs listed.
    pane->cancelForget();
    EXPECT_FALSE(pane->forgetShown());
    EXPECT_EQ(names(*pane), (QStringList { "Den", "Kitchen" }));

    forget(*pane, "a");
    EXPECT_EQ(newestLine(), "Forgot Apple TV: Den");
    EXPECT_EQ(names(*pane), QStringList { "Kitchen" });
    // Loaded from the store, not taken from the pane, to show that the shorter list was really
    // saved.
    EXPECT_EQ(awaitTask(harness.model().appleTVPairings()->load()), QList<SavedAppleTV> { tv("b", "Kitchen") });
    // App control is off, so the section stays for Kitchen alone and goes once that one is
    // forgotten as well.
    EXPECT_TRUE(pane->pairedShown());

    forget(*pane, "b");
    EXPECT_EQ(newestLine(), "Forgot Apple TV: Kitchen");
    EXPECT_FALSE(pane->pairedShown());
}

TEST_F(AppleAppsPaneModelTest, AKeychainThatRefusesTheSaveKeepsTheTV)
{
    pair({ tv("a", "Den") });
    const auto pane = open();
    // Set after the pairing is saved and the pane opened, since the save needs the keychain to
    // accept writes.
    keychain->refuseWritesOf = { pairings };
    forget(*pane, "a");
    EXPECT_EQ(newestLine(), "Could not forget Apple TV Den: Keychain error -25308.");
    // The TV remains listed, because a list that could not be saved must not look changed.
    EXPECT_EQ(names(*pane), QStringList { "Den" });
}

TEST_F(AppleAppsPaneModelTest, AKeychainThatCannotBeReadAtTheForgetSavesNothing)
{
    pair({ tv("a", "Den"), tv("b", "Kitchen") });
    const auto pane = open();
    // The qualified call runs MemoryKeychain's own read directly. The bytes are kept to compare
    // with later, and the check that they are not empty keeps two failed reads from passing as
    // equal.
    const QByteArray stored = keychain->MemoryKeychain::read(KeychainAppleTVPairingStore(keychain, "app.tandrel.windows").item()).secret;
    ASSERT_FALSE(stored.isEmpty());

    // The list was read; the read for the change fails, as the plain read would then answer none.
    keychain->refuseReadsOf = { pairings };
    forget(*pane, "a");
    EXPECT_EQ(newestLine(), "Could not forget Apple TV Den: Keychain error -25308.");
    // Lifted first, or the read that checks the result would be refused too.
    keychain->refuseReadsOf.clear();
    // Equal bytes mean that both TVs are still stored. Treating the failed read as an empty list
    // and saving that would have lost Kitchen along with Den.
    EXPECT_EQ(keychain->read(KeychainAppleTVPairingStore(keychain, "app.tandrel.windows").item()).secret, stored);
}

TEST_F(AppleAppsPaneModelTest, AServiceSwitchIsAnnouncedOnlyWhenItWasStored)
{
    // With app control off, an announcement also drops the always-allowed app decisions: that is
    // what shows it happened.
    MacAlwaysAllowStore& allowed = harness.model().alwaysAllowed();
    const auto decided = [&] { return allowed.contains(JobKind::macUIRead, "com.apple.Notes"); };
    const auto pane = open();

    // Added when the pane is already open, so that its disappearance can be put down to the switch
    // calls below.
    allowed.add(JobKind::macUIRead, "com.apple.Notes");
    ASSERT_TRUE(decided());
    pane->setServiceSwitch("music", true); // no switch of its own: refused at once
    // A fixed time is waited, as the decision is expected to remain and there is no change to wait
    // for.
    WindowHarness::wait(50);
    EXPECT_TRUE(decided());

    pane->setServiceSwitch("notes", true);
    // The decision going shows the announcement; the log line and the row then show that the
    // switch is on.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return !decided(); }));
    EXPECT_EQ(newestLine(), "Notes for your AI agent: on");
    EXPECT_TRUE(pane->serviceRows()[3].toMap()["on"].toBool());
}
