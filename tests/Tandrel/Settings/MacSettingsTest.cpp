/*
 * Checks how the Mac settings decide whether a switch may change, where they save it and what they
 * write in the activity log. The fixture builds settings from a store, a confirmation and an
 * access prompt that it supplies, so each test picks who says yes or no. A change passes its
 * confirmation or access prompt first, where it needs one, then goes to the store, and awaiting
 * its task yields the outcome. Store and log belong to the fixture and are shared by the settings
 * it builds; a test that seeds the store behind their back calls reload() so that they see it.
 */
#include "Tandrel/Settings/MacSettings.h"

#include "MacBridge/Switches/MemorySwitchStore.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "support/Await.h"
#include "support/Latch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// A store that refuses every write, as a locked keychain does.
class RefusingStore : public MemorySwitchStore {
public:
    // Only writes fail; reads still come from the memory store. The exception's text is what the
    // person later reads in brackets: "could not be saved (The keychain is locked.)".
    void set(const QString&, bool) override { throw std::runtime_error("The keychain is locked."); }
};

class MacSettingsTest : public testing::Test {
protected:
    MacSettings settings(LocalAuthentication authentication, bool accessGiven = true)
    {
        // Both lambdas point back at the fixture, so the settings must not outlive it. The store
        // is looked up when the factory is called, so a test that wants another one assigns the
        // field before that.
        return MacSettings([this] { return store; }, std::move(authentication),
            [this, accessGiven](AppleService service) -> QCoro::Task<bool> {
                asked << toWire(service);
                co_return accessGiven;
            });
    }

    QStringList lines() const
    {
        QStringList texts;
        // The log lists its newest entry first. Prepending turns that round, so tests compare
        // lines in the order they happened.
        for (const auto& entry : log.entries())
            texts.prepend(entry.text);
        return texts;
    }

    // Declared before the log that is opened in it: members are destroyed in reverse order, so the
    // log goes before its folder is removed.
    QTemporaryDir folder;
    ActivityLog log { folder.path() };
    std::shared_ptr<SwitchStore> store = std::make_shared<MemorySwitchStore>();
    QStringList asked;
};

} // namespace

// With no way to confirm, three changes are refused: to stop approving, and to turn on the
// Keychain or Terminal switch. Turning those two off, app control on, and agent scripts on or off
// need no confirmation and go through.
TEST_F(MacSettingsTest, ChangesNobodyCanConfirmAreRefusedUntouched)
{
    MacSettings mac = settings(LocalAuthentication());
    // Written to the store directly, since set() would need a confirmation here. Without it "stop
    // approving" would start from a switch that is already off.
    store->set("settings.canApprove", true);
    mac.reload();
    using S = MacSettings::Switch;
    const struct {
        const char* name;
        S which;
        bool on;
    } refused[] = {
        { "stop approving", S::canApprove, false },
        { "keychain on", S::keychain, true },
        { "terminal on", S::terminal, true },
    };
    for (const auto& row : refused)
        EXPECT_FALSE(awaitTask(mac.set(row.which, row.on, log))) << row.name;
    EXPECT_TRUE(store->isOn("settings.canApprove"));
    EXPECT_FALSE(store->isOn("settings.keychain"));
    // A change that cannot be confirmed leaves no line, unlike a save that fails.
    EXPECT_TRUE(log.entries().empty());

    // Switched on directly for the same reason, so that switching them off below is a real change.
    store->set("settings.keychain", true);
    store->set("settings.terminal", true);
    mac.reload();
    EXPECT_TRUE(awaitTask(mac.set(S::keychain, false, log)));
    EXPECT_TRUE(awaitTask(mac.set(S::terminal, false, log)));
    EXPECT_TRUE(awaitTask(mac.set(S::appControl, true, log)));
    EXPECT_TRUE(awaitTask(mac.set(S::agentScripts, true, log)));
    EXPECT_TRUE(awaitTask(mac.set(S::agentScripts, false, log)));
    EXPECT_FALSE(mac.keychain());
    EXPECT_TRUE(mac.appControl());
    EXPECT_FALSE(store->isOn("settings.terminal"));
    EXPECT_EQ(lines(), (QStringList { "Keychain (passwords): off", "Let my AI agent run Terminal commands: off",
                           "Let your AI agent use apps: on", "Scripts written by your AI agent: on",
                           "Scripts written by your AI agent: off" }));
}

TEST_F(MacSettingsTest, AConfirmedChangeIsStoredWithItsReason)
{
    // Declared before the settings whose confirmation writes to it, so that it outlives them.
    QStringList reasons;
    MacSettings mac = settings(LocalAuthentication([&](const QString& reason) -> QCoro::Task<bool> {
        reasons << reason;
        co_return true;
    }));
    EXPECT_TRUE(awaitTask(mac.set(MacSettings::Switch::canApprove, true, log)));
    EXPECT_TRUE(awaitTask(mac.set(MacSettings::Switch::keychain, true, log)));
    EXPECT_TRUE(awaitTask(mac.set(MacSettings::Switch::terminal, true, log)));
    EXPECT_TRUE(awaitTask(mac.set(MacSettings::Switch::canApprove, false, log)));
    // Each of the four changes asks once, and canApprove asks in both directions, with a reason of
    // its own for each.
    EXPECT_EQ(reasons, (QStringList { "let this Mac approve actions", "let your AI agent use passwords saved in your Keychain",
                           "let your AI agent run Terminal commands", "stop this Mac approving actions" }));
    EXPECT_TRUE(mac.keychain());
    EXPECT_TRUE(mac.terminal());
    EXPECT_FALSE(mac.canApprove());
    EXPECT_EQ(lines().first(), "Can approve actions: on");
}

TEST_F(MacSettingsTest, ServicesAskForAccessAndMediaFollowAppControl)
{
    MacSettings mac = settings(LocalAuthentication());
    EXPECT_TRUE(awaitTask(mac.setService(AppleService::calendar, true, log)));
    EXPECT_TRUE(awaitTask(mac.setService(AppleService::drive, true, log)));
    EXPECT_FALSE(awaitTask(mac.setService(AppleService::music, true, log)));
    // Only calendar prompts: drive is switched on without asking, and music is turned down before
    // the prompt is reached.
    EXPECT_EQ(asked, QStringList { "calendar" });
    EXPECT_TRUE(store->isOn("settings.service.calendar"));
    EXPECT_EQ(mac.services(), (QSet<AppleService> { AppleService::calendar, AppleService::drive }));

    // Music has no switch of its own; it and appletv join the set when app control goes on.
    awaitTask(mac.set(MacSettings::Switch::appControl, true, log));
    EXPECT_TRUE(mac.services().contains(AppleService::music));
    EXPECT_TRUE(mac.services().contains(AppleService::appletv));
    EXPECT_EQ(lines().mid(0, 2), (QStringList { "Calendar for your AI agent: on", "iCloud Drive for your AI agent: on" }));

    // A second set of settings over the same store and log, with a prompt that answers no. Its
    // line therefore comes last in the shared log.
    MacSettings refused = settings(LocalAuthentication(), false);
    EXPECT_FALSE(awaitTask(refused.setService(AppleService::photos, true, log)));
    EXPECT_FALSE(store->isOn("settings.service.photos"));
    EXPECT_EQ(lines().last(), "Photos: macOS access not given");
}

// The store's exception does not reach the caller: it becomes a false result and a line with its
// text. The value in memory stays off as well, so the settings still agree with the store.
TEST_F(MacSettingsTest, AStoreThatRefusesKeepsTheStoredValueAndSaysWhy)
{
    store = std::make_shared<RefusingStore>();
    MacSettings mac = settings(LocalAuthentication::answering(true));
    EXPECT_FALSE(awaitTask(mac.set(MacSettings::Switch::appControl, true, log)));
    EXPECT_FALSE(awaitTask(mac.setService(AppleService::notes, true, log)));
    EXPECT_FALSE(mac.appControl());
    EXPECT_EQ(lines(), (QStringList { "Let your AI agent use apps: could not be saved (The keychain is locked.)",
                           "Notes: could not be saved (The keychain is locked.)" }));
}

TEST_F(MacSettingsTest, ARefusalSaysWhyWithoutTheLogBeingReadBack)
{
    using C = SwitchChange::Case;
    // No way to confirm gives cannotConfirm, while a confirmation that answers no gives
    // notConfirmed. Music is refused as noSwitchOfItsOwn although nobodyConfirms also denies
    // access, so that rule comes before the prompt.
    MacSettings nobodyConfirms = settings(LocalAuthentication(), false);
    MacSettings personCancels = settings(LocalAuthentication::answering(false), false);
    // Only the last case is meant to get as far as a write, hence a confirmation that says yes
    // over a store that refuses.
    store = std::make_shared<RefusingStore>();
    MacSettings locked = settings(LocalAuthentication::answering(true));
    struct {
        const char* name;
        // A QCoro task starts running when it is called, so the changes are under way as the table
        // is built. The table is not const because each task is moved out to be awaited.
        QCoro::Task<SwitchChange> change;
        SwitchChange expected;
    } cases[] = {
        { "not confirmed", personCancels.set(MacSettings::Switch::terminal, true, log),
            SwitchChange::refused(C::notConfirmed, "Let my AI agent run Terminal commands: not confirmed") },
        { "nobody to ask", nobodyConfirms.set(MacSettings::Switch::keychain, true, log),
            SwitchChange::refused(C::cannotConfirm, "This Mac has no way to confirm it's you, so this switch stays as it was.") },
        { "access not given", nobodyConfirms.setService(AppleService::contacts, true, log),
            SwitchChange::refused(C::accessNotGiven, "Contacts: macOS access not given") },
        { "no switch of its own", nobodyConfirms.setService(AppleService::music, true, log),
            SwitchChange::refused(C::noSwitchOfItsOwn, "Music follows “Let your AI agent use apps”") },
        { "store refused", locked.set(MacSettings::Switch::keychain, true, log),
            SwitchChange::refused(C::notSaved, "Keychain (passwords): could not be saved (The keychain is locked.)") },
    };
    for (auto& row : cases)
        EXPECT_EQ(awaitTask(std::move(row.change)), row.expected) << row.name;
}

TEST_F(MacSettingsTest, SettingsGoneDuringTheConfirmationOrTheAccessPromptAreNotTouchedWhenItEnds)
{
    test::Latch latch;
    // Takes whatever arguments it is called with, so that one helper serves as the confirmation,
    // which gets a reason, and as the access prompt, which gets a service.
    const auto held = [&latch](auto answer) { return [&latch, answer](auto&&...) -> QCoro::Task<bool> {
        co_await latch.wait();
        co_return answer;
    }; };
    auto mac = std::make_unique<MacSettings>([this] { return store; }, LocalAuthentication(held(true)), held(true));
    QCoro::Task<SwitchChange> keychain = mac->set(MacSettings::Switch::keychain, true, log);
    QCoro::Task<SwitchChange> photos = mac->setService(AppleService::photos, true, log);
    // Both changes must be suspended before the settings go; otherwise the rest would pass without
    // testing anything.
    ASSERT_EQ(latch.waiting.size(), 2u);
    mac.reset();
    // Opened only after the settings are destroyed, so both answers are yes but arrive too late,
    // and the tasks end as abandoned.
    latch.open();

    EXPECT_EQ(awaitTask(std::move(keychain)).outcome, SwitchChange::Case::abandoned);
    EXPECT_EQ(awaitTask(std::move(photos)).outcome, SwitchChange::Case::abandoned);
    EXPECT_FALSE(store->isOn("settings.keychain"));
    EXPECT_FALSE(store->isOn("settings.service.photos"));
    EXPECT_TRUE(log.entries().empty()) << "the settings that are gone wrote a line";
}
