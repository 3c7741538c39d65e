/*
 * Tests what follows when a person flips a switch: the change is asked for, and it is announced
 * once it has been stored. The first tests call applySwitch with a fake model whose settings hold
 * each change at a latch, so the test decides when the answer comes. The later ones click real
 * rows in the harness and check the store, the log, the link to the service and the notice in the
 * row. Some checks are about nothing happening, so they wait a fixed time before looking.
 */
#include "Tandrel/Kit/SwitchAction.h"

#include "MacBridge/Switches/ScriptSwitches.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Bridge/LogLines.h"
#include "TandrelWindows/SwitchFixtures.h"
#include "support/Await.h"
#include "support/Latch.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

using Switch = MacSettings::Switch;

// The settings as the action sees them: each change waits at the latch, then answers as told.
struct FakeSettings {
    struct Log { };

    QCoro::Task<SwitchChange> set(Switch which, bool on, Log&)
    {
        // Recorded before the coroutine suspends, so a test can see the request while its answer
        // is still held back.
        asked.emplace_back(which, on);
        co_await latch.wait();
        // The answer is read after the latch opens, so it is the value set at that time that
        // counts.
        co_return answer;
    }

    // Stays closed until a test opens it. Opened before the call, it lets the change run straight
    // through.
    Latch latch;
    SwitchChange answer = SwitchChange::stored();
    std::vector<std::pair<Switch, bool>> asked;
};

// Derives from QObject because QPointer demands it. Otherwise it has just what applySwitch uses:
// the settings, the log and a way to announce, which here raises a counter.
class FakeModel : public QObject {
public:
    FakeSettings& settings() { return m_settings; }
    FakeSettings::Log& log() { return m_log; }
    void switchesChanged() { ++announced; }

    int announced = 0;

private:
    FakeSettings m_settings;
    FakeSettings::Log m_log;
};

} // namespace

TEST(ApplySwitch, AnnouncesOnlyWhatWasStored)
{
    // Of the three answers, just a stored one may be announced. Both refusals must leave the
    // counter at zero, whatever their reason.
    const struct {
        const char* name;
        SwitchChange answer;
        int announced;
    } cases[] = {
        { "stored", SwitchChange::stored(), 1 },
        { "not confirmed", SwitchChange::refused(SwitchChange::Case::notConfirmed, "no"), 0 },
        { "not saved", SwitchChange::refused(SwitchChange::Case::notSaved, "locked"), 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        FakeModel model;
        model.settings().answer = row.answer;
        // Opened before the flip, so the whole task has finished when applySwitch returns and the
        // checks need no wait.
        model.settings().latch.open();
        applySwitch(QPointer<FakeModel>(&model), Switch::keychain, true);
        // Checked for refused answers as well, so a count of zero can't come from a change that
        // was never asked for.
        EXPECT_EQ(model.settings().asked, (std::vector<std::pair<Switch, bool>> { { Switch::keychain, true } }));
        EXPECT_EQ(model.announced, row.announced);
    }
}

TEST(ApplySwitch, EachFlipIsATaskOfItsOwnWithItsOwnPosition)
{
    FakeModel model;
    applySwitch(QPointer<FakeModel>(&model), Switch::appControl, true);
    applySwitch(QPointer<FakeModel>(&model), Switch::appControl, false);
    // The latch is still closed, yet both requests have arrived, each with its own position.
    // Sharing one pending task would lose or delay the second.
    EXPECT_EQ(model.settings().asked,
        (std::vector<std::pair<Switch, bool>> { { Switch::appControl, true }, { Switch::appControl, false } }))
        << "the second flip did not wait for the first";
    // Neither change has been answered yet, so nothing may be announced.
    EXPECT_EQ(model.announced, 0);
    // Opening the latch resumes both waiting tasks before open() returns, so the count goes from 0
    // to 2 with no wait.
    model.settings().latch.open();
    EXPECT_EQ(model.announced, 2);
}

// The real settings on a paired Mac: a refused confirmation leaves the switch, the log and the link
// as they were; a given one stores, logs and sends the new abilities.
TEST(ApplySwitch, ARefusedConfirmationStoresLogsAndAnnouncesNothing)
{
    for (const bool confirmed : { false, true }) {
        SCOPED_TRACE(confirmed ? "confirmed" : "refused");
        // Declared before the peer and the harness that use it, so it is destroyed after them.
        TestService service;
        // The pairing reply carries the device token, which makes the model a paired one. The
        // other two replies keep its requests for approvals and settings from failing.
        service.on("POST", "/device/pair", Reply::json(200,
            R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":"device-token"})"));
        service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
        service.on("POST", "/device/settings", Reply::json(200, "{}"));
        WebSocketPeer peer(service);
        WindowHarness::Options options;
        options.authentication = LocalAuthentication::answering(confirmed);
        options.info = { { "BridgeConnectorURL", JSONValue(service.url().toString()) } };
        WindowHarness harness(options);
        AppModel& model = harness.model();
        model.start();
        awaitTask(model.bridge().pair("ABCD2345", "Studio"));
        // The first link must be up and have sent its first text. Otherwise a link that was merely
        // late could be mistaken for the one the switch causes.
        ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() == 1 && !peer.last().texts.empty(); }));
        // Taken after pairing, so anything logged up to here belongs to the baseline and not to
        // the switch.
        const QStringList before = logLines(model.log());

        QQuickItem* row = settingsSwitchRow(harness, "keychain", "Keychain (passwords)");
        ASSERT_NE(row, nullptr) << qPrintable(harness.errors());
        WindowHarness::click(WindowHarness::find(row, "switch.Keychain (passwords)"));
        // The refused pass expects nothing to change, which can't be waited for as a condition, so
        // a fixed time has to do.
        WindowHarness::wait(200);

        EXPECT_EQ(ScriptSwitches::store()->isOn(ScriptSwitches::Key::keychain), confirmed);
        EXPECT_EQ(row->property("isOn").toBool(), confirmed);
        // The newest entry comes first, so the new line is expected ahead of the earlier ones.
        EXPECT_EQ(logLines(model.log()), confirmed ? QStringList { "setting: Keychain (passwords): on" } + before : before);
        // New abilities are sent by opening another link, so a stored change makes two links,
        // while a refused one leaves the first alone.
        if (confirmed)
            EXPECT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() == 2; })) << "the new abilities go out";
        else
            EXPECT_EQ(peer.links().size(), 1u) << "no new hello";
    }
}

TEST(ApplySwitch, AStoreThatCannotSaveLogsOnceAndAnnouncesNothing)
{
    WindowHarness::Options options;
    // With this keychain locked from the start, the change reaches the store but can't be saved
    // there.
    options.keychain = std::make_shared<LockableKeychain>(true);
    WindowHarness harness(options);
    AppModel& model = harness.model();
    QQuickItem* row = settingsSwitchRow(harness, "appControl", "Let your AI agent use apps");
    ASSERT_NE(row, nullptr) << qPrintable(harness.errors());
    WindowHarness::click(WindowHarness::find(row, "switch.Let your AI agent use apps"));
    WindowHarness::wait(100);
    const QStringList logged = logLines(model.log());
    // Exactly one entry: the failure is logged once, and no line claims that the switch is on.
    ASSERT_EQ(logged.size(), 1) << qPrintable(logged.join('\n'));
    // The reason in the brackets comes from the keychain, so just the text before it is compared.
    EXPECT_TRUE(logged.front().startsWith("setting: Let your AI agent use apps: could not be saved (")) << qPrintable(logged.front());
    EXPECT_FALSE(row->property("isOn").toBool());
}

// Keychain and Terminal need the person's confirmation. Where this Mac has no way to ask, the row
// (or the overview's tile) says so; a confirmation the person cancels leaves it and the log as they
// were.
TEST(ApplySwitch, ASwitchThisMacCannotConfirmSaysSoInItsRowAndACancelledOneStaysSilent)
{
    // Two rows and one overview tile. The tile and the Keychain row control the same key under
    // different titles, and the title is also part of the switch's object name.
    const struct {
        const char* pane;
        const char* row;
        const char* title;
        // A reference is enough, since the keys belong to ScriptSwitches and are not temporaries
        // made for this table.
        const QString& key;
    } rows[] = {
        { "AppsPane { width: 760; height: 1400; scrolls: false }", "terminalRow", "Let my AI agent run Terminal commands",
            ScriptSwitches::Key::terminal },
        { "AppleAppsPane { width: 760; height: 1400; scrolls: false }", "keychainRow", "Keychain (passwords)",
            ScriptSwitches::Key::keychain },
        { "OverviewPane { width: 760; height: 1400 }", "tile.Passwords", "Passwords", ScriptSwitches::Key::keychain },
    };
    for (const auto& row : rows) {
        for (const bool canAsk : { false, true }) {
            SCOPED_TRACE(std::string(row.row) + (canAsk ? ", cancelled" : ", nobody to ask"));
            WindowHarness::Options options;
            // Without this the options name no way to confirm, which is the "nobody to ask" case.
            // Answering false stands for a person who cancels.
            if (canAsk)
                options.authentication = LocalAuthentication::answering(false);
            WindowHarness harness(options);
            QQuickItem* pane = harness.load(row.pane, 760, 1400);
            ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
            QQuickItem* switchRow = WindowHarness::find(pane, row.row);
            ASSERT_NE(switchRow, nullptr);
            // A row may make its notice only once it has something to say.
            const auto shownNotice = [&]() -> QQuickItem* {
                // Looked up again on each call, and a hidden notice counts as none, so the same
                // check serves before and after the click.
                QQuickItem* notice = WindowHarness::find(switchRow, "switchNotice");
                return notice && notice->isVisible() ? notice : nullptr;
            };
            EXPECT_EQ(shownNotice(), nullptr);

            WindowHarness::click(WindowHarness::find(switchRow, QStringLiteral("switch.") + row.title));
            WindowHarness::wait(100);
            // Off in both cases: being unable to ask must never count as a yes.
            EXPECT_FALSE(ScriptSwitches::store()->isOn(row.key));
            EXPECT_TRUE(harness.model().log().entries().empty()) << "nothing is logged either way";
            QQuickItem* notice = shownNotice();
            EXPECT_EQ(notice != nullptr, !canAsk);
            if (!canAsk) {
                // The EXPECT above doesn't stop the test, so this one guards the uses of the
                // pointer below.
                ASSERT_NE(notice, nullptr);
                EXPECT_EQ(WindowHarness::find(notice, "noticeText")->property("text").toString(), MacSettings::cannotConfirmText);
                // An item can be visible and still have no height, in which case the person would
                // see nothing.
                EXPECT_GT(notice->height(), 0);
                // The notice may be nested several items deep, so both boxes are mapped to scene
                // coordinates before they are compared. A row that doesn't grow with its notice
                // would fail here.
                const QRectF rowBox = switchRow->mapRectToScene(QRectF(0, 0, switchRow->width(), switchRow->height()));
                EXPECT_TRUE(rowBox.contains(notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()))))
                    << "the sentence sits inside its row";
            }
        }
    }
}
