/*
 * Exercises the navigation model behind the main window without the window itself: the selected
 * pane, the segment remembered for a pane, and the name of the detail that follows from the two.
 * The first five tests use the model alone; the last three give it the harness's environment,
 * through which it meets the stored defaults, the settings and the window router. A move is made
 * by raw text or by a Destination, and Changes turns the resulting signals into counts, so a real
 * move can be told from a repeated one.
 */
#include "Tandrel/Windows/MainWindowModel.h"

#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacBridge/Switches/SwitchStore.h"
#include "Tandrel/Settings/MacSettings.h"
#include "support/WindowHarness/WindowHarness.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using PaneMap::Destination;
using PaneMap::Pane;
using PaneMap::Segment;

namespace {

// How often each of the model's change signals fired.
struct Changes {
    // The lambdas hold this object's address and the connections end only with the model, so it
    // must stay in place while the model can still emit. Moves made before it is built are not
    // counted.
    explicit Changes(MainWindowModel& model)
    {
        QObject::connect(&model, &MainWindowModel::paneChanged, [this] { ++pane; });
        QObject::connect(&model, &MainWindowModel::segmentChanged, [this] { ++segment; });
        QObject::connect(&model, &MainWindowModel::detailChanged, [this] { ++detail; });
    }
    int pane = 0;
    int segment = 0;
    int detail = 0;
};

} // namespace

TEST(MainWindowModel, BuiltForTheOverviewShowsItWithoutAPicker)
{
    const MainWindowModel model;
    EXPECT_EQ(model.pane(), "overview");
    EXPECT_TRUE(model.segments().isEmpty());
    EXPECT_EQ(model.segment(), "");
    EXPECT_EQ(model.detail(), "OverviewPane");
    ASSERT_EQ(model.panes().size(), 4);
    EXPECT_EQ(model.panes()[1].toMap()["title"], "What it can use");
    EXPECT_EQ(model.panes()[1].toMap()["symbol"], "switch.2");
}

TEST(MainWindowModel, AClearedSelectionShowsTheOverviewWithoutAPicker)
{
    MainWindowModel model;
    model.selectPane("capabilities");
    // Text that names no pane clears the selection instead of leaving capabilities in place, and
    // the detail falls back to the overview's.
    model.selectPane(QStringLiteral("Overview")); // a title is no raw value
    EXPECT_EQ(model.pane(), "");
    EXPECT_TRUE(model.segments().isEmpty());
    EXPECT_EQ(model.segment(), "");
    EXPECT_EQ(model.detail(), "OverviewPane");
}

TEST(MainWindowModel, AFirstVisitShowsTheFirstSegmentAndAReturnTheLastOne)
{
    MainWindowModel model;
    model.selectPane("capabilities");
    EXPECT_EQ(model.segment(), "apps");
    EXPECT_EQ(model.detail(), "AppsPane");
    model.chooseSegment("scripts");
    model.selectPane("aiApp");
    EXPECT_EQ(model.segment(), "control");
    model.chooseSegment("asksFirst");
    model.selectPane("activity");
    EXPECT_EQ(model.detail(), "ActivityPane");

    // The choice is kept for each pane: scripts survives the visits to aiApp and activity, as
    // asksFirst does for aiApp below.
    model.selectPane("capabilities");
    EXPECT_EQ(model.segment(), "scripts");
    EXPECT_EQ(model.detail(), "ScriptsPane");
    model.selectPane("aiApp");
    EXPECT_EQ(model.detail(), "StandingOrdersPane");
    // The picker lists only the selected pane's segments, and refuses another pane's.
    ASSERT_EQ(model.segments().size(), 2);
    EXPECT_EQ(model.segments()[1].toMap()["title"], "What asks first");
    model.chooseSegment("files");
    EXPECT_EQ(model.segment(), "asksFirst");
}

TEST(MainWindowModel, GoingToADestinationSetsItsPaneAndSegmentAndKeepsTheOthers)
{
    MainWindowModel model;
    model.selectPane("aiApp");
    model.chooseSegment("asksFirst");
    model.selectPane("capabilities");
    model.chooseSegment("scripts");

    // Replaces the scripts remembered for capabilities with files and leaves aiApp's asksFirst
    // alone.
    model.go(Destination::files);
    EXPECT_EQ(model.pane(), "capabilities");
    EXPECT_EQ(model.segment(), "files");
    model.selectPane("aiApp");
    EXPECT_EQ(model.segment(), "asksFirst");

    Changes changes(model);
    model.go(Destination::activity);
    EXPECT_EQ(model.pane(), "activity");
    EXPECT_EQ(changes.pane, 1);
    // A destination also overrides a remembered segment: aiApp held asksFirst and now shows
    // control.
    model.go(QStringLiteral("agentControl"));
    EXPECT_EQ(model.selectedPane(), Pane::aiApp);
    EXPECT_EQ(model.currentSegment(), Segment::control);
    model.go(QStringLiteral("agentcontrol")); // no destination: nothing moves
    EXPECT_EQ(model.selectedPane(), Pane::aiApp);
}

TEST(MainWindowModel, SaysOnlyWhatChanged)
{
    MainWindowModel model;
    Changes changes(model);
    model.selectPane("overview");
    model.go(Destination::overview);
    // The counters never go down, so a sum of zero means that each is zero.
    EXPECT_EQ(changes.pane + changes.segment + changes.detail, 0);

    model.go(Destination::apps);
    EXPECT_EQ(changes.pane, 1);
    EXPECT_EQ(changes.segment, 1);
    EXPECT_EQ(changes.detail, 1);
    model.chooseSegment("apps");
    model.go(Destination::apps);
    EXPECT_EQ(changes.pane, 1);
    EXPECT_EQ(changes.segment, 1);
    model.chooseSegment("files");
    EXPECT_EQ(changes.pane, 1);
    EXPECT_EQ(changes.segment, 2);
    // Two also proves that the repeated calls above sent no detailChanged: one is for overview to
    // apps, one for apps to files.
    EXPECT_EQ(changes.detail, 2);
}

TEST(MainWindowModel, FollowsOnboardingDoneAsAnyWriterChangesIt)
{
    WindowHarness harness;
    MainWindowModel model;
    model.setEnvironment(&harness.environment());
    int changes = 0;
    QObject::connect(&model, &MainWindowModel::onboardedChanged, [&] { ++changes; });
    EXPECT_FALSE(model.onboarded());

    harness.defaults().setValue("onboarding.done", QStringLiteral("true")); // text is not true
    EXPECT_FALSE(model.onboarded());
    harness.defaults().setValue("onboarding.done", true);
    EXPECT_TRUE(model.onboarded());
    harness.defaults().setValue("onboarding.done", true);
    harness.defaults().remove("onboarding.done");
    EXPECT_FALSE(model.onboarded());
    // One for the change to true and one for the removal; the text value and the second true sent
    // nothing.
    EXPECT_EQ(changes, 2);
}

TEST(MainWindowModel, EachShowBringsTheAppForwardThenRereadsTheSwitches)
{
    WindowHarness harness;
    MainWindowModel model;
    model.setEnvironment(&harness.environment());
    // The switch is stored behind the settings object's back, as another window would.
    ScriptSwitches::store()->set(MacSettings::key(MacSettings::Switch::appControl), true);
    // Empty until the app is activated. A plain false would let the check below pass even if the
    // callback never ran.
    std::optional<bool> onWhenActivated;
    harness.onActivation([&] { onWhenActivated = harness.model().settings().appControl(); });

    model.shown();
    // Activation still saw the old value, so it came before the reread, which is done by the time
    // shown returns.
    EXPECT_EQ(onWhenActivated, false);
    EXPECT_TRUE(harness.model().settings().appControl());
    model.shown();
    EXPECT_EQ(harness.activations(), 2);
}

TEST(MainWindowModel, ContinueSetupOpensTheWelcomeWindow)
{
    WindowHarness harness;
    MainWindowModel model;
    model.setEnvironment(&harness.environment());
    model.continueSetup();
    ASSERT_NE(harness.router().window("welcome"), nullptr);
    EXPECT_TRUE(harness.router().window("welcome")->isVisible());
}
