/*
 * Loads the standing orders pane by itself from a line of QML and compares its texts with the
 * exact wording expected. Lookups start at the note or guide in question, because the same object
 * names occur in more than one of them. The second test varies the app's information keys to see
 * when a guide's help link is offered.
 */
#include "support/WindowHarness/WindowHarness.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A missing item reads as "(none)", so the comparison fails with a readable value instead of
// dereferencing null.
QString textOf(QQuickItem* within, const char* name)
{
    QQuickItem* item = WindowHarness::find(within, name);
    return item ? item->property("text").toString() : QStringLiteral("(none)");
}

// The guides' sections as shown: the header, then each step's number and text.
QStringList shownGuides(QQuickItem* pane, const QString& name)
{
    QQuickItem* guide = WindowHarness::find(pane, "guide." + name);
    // A guide that isn't there gives an empty list, which no guide on display can give, because
    // the header's text is added even when it is missing.
    if (!guide)
        return {};
    QStringList shown { textOf(guide, "guideHeader") };
    // A step becomes its number, a space and its text, such as "2 Switch each Tandrel tool on or
    // off there." The order found is kept, so steps out of order fail the comparison.
    for (QQuickItem* step : WindowHarness::findAll(guide, "step"))
        shown << textOf(step, "stepNumber") + " " + textOf(step, "stepText");
    return shown;
}

} // namespace

TEST(StandingOrdersPane, SaysWhereWhatAsksFirstIsSetWithTheIntroAndItsTwoNotes)
{
    WindowHarness harness;
    QQuickItem* pane = harness.load("StandingOrdersPane { width: 720; height: 900 }", 720, 900);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(textOf(WindowHarness::find(pane, "paneHeader"), "paneTitle"), "What asks first");
    EXPECT_EQ(textOf(WindowHarness::find(pane, "paneHeader"), "eyebrow"), "CHOOSE WHAT ASKS FIRST");
    EXPECT_EQ(textOf(pane, "introText"),
        "Tandrel is a connector in your AI agent. Which of its actions run on their own, and which ask you first, is set "
        "in your AI agent's connector settings.");
    QQuickItem* neverSent = WindowHarness::find(pane, "neverSentNote");
    QQuickItem* keychain = WindowHarness::find(pane, "keychainNote");
    ASSERT_NE(neverSent, nullptr);
    ASSERT_NE(keychain, nullptr);
    // Both notes hold a footerIcon and a footerText, so each search is limited to its own note.
    EXPECT_EQ(WindowHarness::find(neverSent, "footerIcon")->property("name"), "lock.shield");
    EXPECT_EQ(textOf(neverSent, "footerText"),
        "Tandrel refuses messages that look like they carry a one-time code, a password-reset link or a private key.");
    EXPECT_EQ(WindowHarness::find(keychain, "footerIcon")->property("name"), "key");
    EXPECT_EQ(textOf(keychain, "footerText"),
        "Once Keychain is on, your AI agent can use your saved passwords without asking, unless you set that tool to ask "
        "in your AI agent. Turning Keychain on needs Touch ID once.");
    // An item's own y is relative to its parent. Mapping both origins into the pane makes them
    // comparable, and the smaller value is the higher note.
    EXPECT_LT(neverSent->mapToItem(pane, {}).y(), keychain->mapToItem(pane, {}).y());
}

TEST(StandingOrdersPane, ShowsTheGuidesWithStepsAndTheirHelpOnlyWhenTheInformationListNamesIt)
{
    const QStringList chatGPT { "In ChatGPT", "1 In ChatGPT's settings, open Tandrel's details page.",
        "2 Switch each Tandrel tool on or off there.",
        "3 Actions that change something ask you first by default. When ChatGPT asks, you can have it remember your "
        "answer for the rest of that conversation." };
    for (const bool named : { false, true }) {
        SCOPED_TRACE(named ? "help page named" : "no help page");
        WindowHarness::Options options;
        // Without the key the harness's default information list is used, and the link must then
        // stay hidden.
        if (named)
            options.info = JSONObject { { "ConnectorGuideHelpURL", "https://help.example/developer-mode" } };
        WindowHarness harness(std::move(options));
        QQuickItem* pane = harness.load("StandingOrdersPane { width: 720; height: 900 }", 720, 900);
        ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
        EXPECT_EQ(shownGuides(pane, "ChatGPT"), chatGPT);
        // The guide must not be created at all; a hidden one would still be found here.
        EXPECT_EQ(WindowHarness::find(pane, "guide.Claude"), nullptr) << "a guide without steps";
        QQuickItem* link = WindowHarness::find(WindowHarness::find(pane, "guide.ChatGPT"), "helpLink");
        ASSERT_NE(link, nullptr);
        // The link exists in both passes and just its visibility changes, which is why the null
        // check above applies to both.
        EXPECT_EQ(link->isVisible(), named);
        if (!named)
            continue;
        EXPECT_EQ(link->property("text"), "ChatGPT help");
        WindowHarness::click(link);
        // The harness is new in each pass, so exactly one opened address means the click opened
        // the page once.
        ASSERT_EQ(harness.opener().opened().size(), 1u);
        EXPECT_EQ(harness.opener().opened().front().first, QUrl("https://help.example/developer-mode"));
    }
}
