/*
 * Checks how the stored decisions to stop asking are listed, labelled and taken back. The first
 * test calls the listing functions directly on a model's store. The others load a small pane
 * around the section, then press a remove button or turn off a settings switch. Pane, store and
 * log belong to one harness's model, so a change made in the window is checked in the store as
 * well as in the rows. Decisions put straight into the store have to be there before the pane is
 * loaded, or be followed by a change of the pane's refresh counter.
 */
#include "Tandrel/Kit/AlwaysAllowed.h"

#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "Tandrel/Bridge/LogLines.h"
#include "TandrelWindows/SwitchFixtures.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

const QStringList filesPrefixes { "mac.files." };
// The same two prefixes are written out in the QML of appsPane, so a change here has to be made
// there too.
const QStringList appsPrefixes { "mac.ui.", "mac.safari." };
const QString notes = "com.apple.Notes";
const QString documents = "/Users/me/Documents";

// A pane with its refresh counter and the Apps pane's section.
const char* const appsPane = R"(
    Item {
        property int refresh: 0
        width: 600; height: 400
        AlwaysAllowedSection {
            objectName: "section"
            pane: parent
            prefixes: ["mac.ui.", "mac.safari."]
        }
    })";

// Gives the first line of each row, in the order findAll returns the rows. value(0) yields an
// empty string for a row without lines, so such a row still counts in the size checks.
QStringList rowLabels(QQuickItem* pane)
{
    QStringList labels;
    for (QQuickItem* row : WindowHarness::findAll(pane, "allowedRow"))
        labels << row->property("lines").toStringList().value(0);
    return labels;
}

// Goes by whether findAll returns the object name set in appsPane, so an emptied list has to take
// the section out of that result.
bool sectionShown(QQuickItem* pane)
{
    return !WindowHarness::findAll(pane, "section").empty();
}

} // namespace

TEST(AllowedItems, EachPaneListsItsOwnKindsInTheStoresOrder)
{
    WindowHarness harness;
    AppModel& model = harness.model();
    MacAlwaysAllowStore& store = model.alwaysAllowed();
    // An entry of a kind this Mac's store does not word, kept by the fallback, which is listed first.
    const JobKind unworded("mac.ui.inspect");
    // The notes entry at the end matches neither prefix list, and the files entry sits between the
    // app ones. A listing that ignored the prefixes would therefore show up in both checks.
    store.add(unworded, notes);
    store.add(JobKind::macFilesRead, documents);
    store.add(JobKind::macSafariOpen, "example.com");
    store.add(JobKind::macUIRead, notes);
    store.add(JobKind::notesCreate, "Groceries");

    using Items = std::vector<AllowedItem>;
    EXPECT_EQ(allowedItems(filesPrefixes, model), (Items { { JobKind::macFilesRead, documents } }));
    // The Safari entry was added before the macUIRead one and stays ahead of it, although
    // "mac.ui." is the first prefix asked for.
    EXPECT_EQ(allowedItems(appsPrefixes, model),
        (Items { { unworded, notes }, { JobKind::macSafariOpen, "example.com" }, { JobKind::macUIRead, notes } }))
        << "the store's order, not the prefixes'";
    // Here "mac.ui." matches two entries and "mac." matches those two again plus the files and
    // Safari ones. Taken once each that makes 4; adding up the matches per prefix would give 6.
    EXPECT_EQ(allowedItems({ "mac.ui.", "mac." }, model).size(), 4u) << "an entry matching two prefixes is taken once";

    const AllowedItem read { JobKind::macUIRead, notes };
    // The id is the kind's text and the target joined by the control character U+001F, which keeps
    // the two parts apart.
    EXPECT_EQ(read.id(), QString("mac.ui.read") + QChar(0x1f) + notes);
    EXPECT_EQ(allowedLabel(read), "Read what com.apple.Notes shows without asking");
    // A kind without wording of its own is labelled by its target, with the raw kind in brackets.
    EXPECT_EQ(allowedLabel({ unworded, notes }), "com.apple.Notes (mac.ui.inspect)");
    // Both items have the same target, so the hashes can differ only if the kind goes into them.
    EXPECT_NE(qHash(read), qHash(AllowedItem { JobKind::macUIScreenshot, notes }));
}

TEST(AlwaysAllowedSection, RemovingLogsRebuildsTheListAndTheLastRowTakesTheSection)
{
    WindowHarness harness;
    AppModel& model = harness.model();
    QQuickItem* pane = harness.load(appsPane, 600, 400);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    EXPECT_FALSE(sectionShown(pane)) << "no section for an empty list";

    model.alwaysAllowed().add(JobKind("mac.safari.inspect"), "example.com");
    model.alwaysAllowed().add(JobKind::macUIRead, notes);
    model.alwaysAllowed().add(JobKind::macFilesRead, documents);
    // The entries went into the store behind the section's back. Changing the counter makes it
    // read the store again, and wait(0) lets the pending events run before the rows are counted.
    pane->setProperty("refresh", 1);
    WindowHarness::wait(0);
    ASSERT_TRUE(sectionShown(pane));
    EXPECT_EQ(rowLabels(pane), (QStringList { "example.com (mac.safari.inspect)", "Read what com.apple.Notes shows without asking" }));

    // The rows are looked up again for each removal, because the list is rebuilt in between. Index
    // 0 is the Safari entry now and the Notes entry at the second click.
    WindowHarness::click(WindowHarness::find(WindowHarness::findAll(pane, "allowedRow").at(0), "removeButton"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return rowLabels(pane).size() == 1; }));
    // The test set the counter to 1, so 2 means that the removal itself raised it once.
    EXPECT_EQ(pane->property("refresh").toInt(), 2);
    EXPECT_EQ(rowLabels(pane), QStringList { "Read what com.apple.Notes shows without asking" });

    WindowHarness::click(WindowHarness::find(WindowHarness::findAll(pane, "allowedRow").at(0), "removeButton"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return !sectionShown(pane); }));
    // The log lists the newest line first, so the Notes entry, removed second, comes before the
    // Safari one.
    EXPECT_EQ(logLines(model.log()), (QStringList { "setting: Stopped always allowing: Read what com.apple.Notes shows without asking",
                                          "setting: Stopped always allowing: example.com (mac.safari.inspect)" }));
    EXPECT_FALSE(model.alwaysAllowed().contains(JobKind::macUIRead, notes));
    EXPECT_TRUE(model.alwaysAllowed().contains(JobKind::macFilesRead, documents)) << "another pane's decision";
}

TEST(AlwaysAllowedSection, ADecisionWhoseSwitchCannotBeTurnedOffStaysAndSaysSo)
{
    auto keychain = std::make_shared<LockableKeychain>();
    WindowHarness::Options options;
    options.keychain = keychain;
    WindowHarness harness(options);
    AppModel& model = harness.model();
    model.alwaysAllowed().add(JobKind::macUIRead, notes);
    QQuickItem* pane = harness.load(appsPane, 600, 400);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    ASSERT_EQ(rowLabels(pane).size(), 1);

    // Locked only now, since adding the decision and listing it have to succeed first.
    keychain->locked = true;
    WindowHarness::click(WindowHarness::find(pane, "removeButton"));
    // A fixed wait, because the row is expected to stay: a condition that holds from the start
    // would end the wait before the removal had a chance to fail.
    WindowHarness::wait(50);
    const QStringList logged = logLines(model.log());
    ASSERT_EQ(logged.size(), 1) << qPrintable(logged.join('\n'));
    const QString prefix = "setting: Could not stop always allowing Read what com.apple.Notes shows without asking: ";
    EXPECT_TRUE(logged.front().startsWith(prefix)) << qPrintable(logged.front());
    // Being longer than the prefix shows that a reason follows, without tying the test to its
    // wording.
    EXPECT_GT(logged.front().size(), prefix.size()) << "with the reason";
    EXPECT_TRUE(model.alwaysAllowed().contains(JobKind::macUIRead, notes));
    EXPECT_EQ(rowLabels(pane), QStringList { "Read what com.apple.Notes shows without asking" }) << "the row stays";
}

TEST(AlwaysAllowedSection, TurningAppControlOffEmptiesTheAppsList)
{
    WindowHarness::Options options;
    options.authentication = LocalAuthentication::answering(true);
    WindowHarness harness(options);
    AppModel& model = harness.model();
    // Written to the store first and then reloaded, so that the settings in the model show the
    // switch on before the click below turns it off.
    ScriptSwitches::store()->set(ScriptSwitches::Key::appControl, true);
    model.settings().reload();
    model.alwaysAllowed().add(JobKind::macUIRead, notes);
    model.alwaysAllowed().add(JobKind::macSafariRead, "example.com");
    model.alwaysAllowed().add(JobKind::macFilesRead, documents);
    QQuickItem* pane = harness.load(appsPane, 600, 400);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    ASSERT_EQ(rowLabels(pane).size(), 2);

    // The switch is clicked in its settings row while the pane is loaded. The test leaves the
    // refresh counter alone, so the list has to empty because of the switch.
    QQuickItem* row = settingsSwitchRow(harness, "appControl", "Let your AI agent use apps");
    ASSERT_NE(row, nullptr) << qPrintable(harness.errors());
    WindowHarness::click(WindowHarness::find(row, "switch.Let your AI agent use apps"));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return !sectionShown(pane); })) << qPrintable(rowLabels(pane).join(", "));
    EXPECT_FALSE(row->property("isOn").toBool());
    // Turning app control off drops the app and site decisions; the one about files is kept.
    EXPECT_TRUE(model.alwaysAllowed().contains(JobKind::macFilesRead, documents));
}
