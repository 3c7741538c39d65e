/*
 * Works the Apps pane in a window over a simulated desktop: its switches, the macOS permissions it
 * asks for, the Safari setup popover and the list of allowed apps. The fixture writes the
 * desktop's description to a temporary folder, builds a workspace on it and gives both to a
 * harness. Tests turn app control on and add decisions before they load the pane, then click.
 * Results are read from the items, the opener's list of addresses, the store of decisions and the
 * workspace's running apps.
 */
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/Actions/MacActions.h"
#include "Platform/DesktopWorkspace.h"
#include "Tandrel/Panes/AppsPaneModel.h"
#include "TandrelWindows/SwitchFixtures.h"
#include "support/AppBundles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Both titles are also part of the switches' object names, which read "switch." followed by the
// title.
const char* const appControlTitle = "Let your AI agent use apps";
const char* const terminalTitle = "Let my AI agent run Terminal commands";

// A harness whose app is called "Harbor", on a simulated desktop of the test's choosing.
struct AppsPaneFixture {
    // The description is written and closed before the workspace is built on the folder. close()
    // also flushes what QFile has buffered, so the file is complete by then.
    explicit AppsPaneFixture(const QByteArray& desktop = "{}")
    {
        QFile file(folder.filePath(DesktopWorkspace::fileName));
        if (file.open(QIODevice::WriteOnly))
            file.write(desktop);
        file.close();
        WindowHarness::Options options;
        options.workspace = std::make_shared<DesktopWorkspace>(folder.path(), folder.path());
        // A name unlike the app's own, so a text with the name written into it would fail the
        // counts of "Harbor".
        options.info = { { "CFBundleDisplayName", JSONValue(QStringLiteral("Harbor")) } };
        harness = std::make_unique<WindowHarness>(options);
    }
    QQuickItem* pane()
    {
        return harness->load("AppsPane { width: 760; height: 1400; scrolls: false }", 760, 1400);
    }
    // Writes the switch into the store directly and then has the settings read it again; without
    // the reload the model would go on showing the old value. Tests call this before pane(), so
    // the pane starts with app control on.
    void turnAppControlOn()
    {
        ScriptSwitches::store()->set(ScriptSwitches::Key::appControl, true);
        harness->model().settings().reload();
    }

    // Declared before harness, so it is destroyed after it: the window and its workspace are gone
    // before the folder is deleted.
    QTemporaryDir folder;
    std::unique_ptr<WindowHarness> harness;
};

// False both for an item that does not exist and for one that is hidden, directly or through a
// parent.
bool shown(QQuickItem* within, const QString& name)
{
    QQuickItem* item = WindowHarness::find(within, name);
    return item && item->isVisible();
}

} // namespace

TEST(AppsPane, WhatMacOSNeedsShowsOnlyWhileAppControlIsOn)
{
    AppsPaneFixture fixture;
    QQuickItem* pane = fixture.pane();
    ASSERT_NE(pane, nullptr) << qPrintable(fixture.harness->errors());
    EXPECT_TRUE(shown(pane, QStringLiteral("switch.%1").arg(appControlTitle)));
    EXPECT_TRUE(shown(pane, QStringLiteral("switch.%1").arg(terminalTitle)));
    EXPECT_TRUE(shown(pane, "asksFirst"));
    // Checked before the click, so that the section appearing afterwards can be put down to the
    // switch.
    EXPECT_FALSE(shown(pane, "macosNeeds"));

    WindowHarness::click(WindowHarness::find(pane, QStringLiteral("switch.%1").arg(appControlTitle)));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shown(pane, "macosNeeds"); })) << "in the open pane";
    for (const char* row : { "accessibilityRow", "localNetworkRow", "automationRow", "screenRecordingRow" })
        EXPECT_TRUE(shown(pane, row)) << row;

    const QString note = WindowHarness::find(pane, "screenRecordingNote")->property("text").toString();
    // The display name from the info has to fill both places in the note, and the one place in the
    // terminal row's text below.
    EXPECT_EQ(note.count("Harbor"), 2) << qPrintable(note);
    const QString terminal = WindowHarness::find(pane, "terminalRow")->property("detail").toString();
    EXPECT_EQ(terminal.count("Harbor"), 1) << qPrintable(terminal);
}

TEST(AppsPane, ScreenRecordingAsksThenOpensItsSettingsWhenNotGivenAndAnnouncesEitherWay)
{
    for (const bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        // The simulated desktop says whether screen recording is given, and each pass gets a new
        // fixture, so no opened address or decision carries over.
        AppsPaneFixture fixture(allowed ? R"({"screenRecording": true})" : R"({"screenRecording": false})");
        WindowHarness& harness = *fixture.harness;
        fixture.turnAppControlOn();
        // Added while app control is on in both the store and the settings, so that it is in place
        // when the switch is later set to off.
        harness.model().alwaysAllowed().add(JobKind::macUIRead, "com.apple.Notes");
        QQuickItem* pane = fixture.pane();
        ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
        QQuickItem* row = WindowHarness::find(pane, "screenRecordingRow");
        // The button and the pill exclude each other: one offers the permission, the other says it
        // is there.
        EXPECT_EQ(shown(row, "allowButton"), !allowed);
        EXPECT_EQ(shown(row, "allowedPill"), allowed);

        // Off in the store behind the settings shown: announcing drops the app decisions, so their
        // going shows that the abilities were announced.
        ScriptSwitches::store()->set(ScriptSwitches::Key::appControl, false);
        // With the permission given there is no button to press, so a model of its own on the same
        // environment makes the call that the button would make.
        if (allowed) {
            AppsPaneModel apps;
            apps.setEnvironment(&harness.environment());
            apps.allowScreenRecording();
        } else {
            WindowHarness::click(WindowHarness::find(row, "allowButton"));
        }
        // The settings open only when the permission is missing, which makes one address in the
        // first pass and none in the second.
        ASSERT_EQ(harness.opener().opened().size(), allowed ? 0u : 1u);
        if (!allowed)
            EXPECT_TRUE(harness.opener().opened().front().first.toString().endsWith("Privacy_ScreenCapture"));
        // Checked in both passes and without a wait, so the announcement has to be made by the
        // time the call or click returns.
        EXPECT_FALSE(harness.model().alwaysAllowed().contains(JobKind::macUIRead, "com.apple.Notes"));
    }
}

TEST(AppsPane, ShowMeHowTogglesItsPopoverAndOpenSafariClosesItBeforeLaunching)
{
    AppsPaneFixture fixture;
    WindowHarness& harness = *fixture.harness;
    fixture.turnAppControlOn();
    QQuickItem* pane = fixture.pane();
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    QQuickItem* setup = WindowHarness::find(pane, "safariSetup");
    WindowHarness::click(WindowHarness::find(setup, "showMeHow"));
    ASSERT_TRUE(setup->property("shown").toBool());
    // The property changes at once, but the popover may take a moment to become visible, so that
    // is waited for.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return shown(pane->window()->contentItem(), "safariSteps"); }));
    WindowHarness::click(WindowHarness::find(setup, "showMeHow"));
    EXPECT_FALSE(setup->property("shown").toBool()) << "a second press closes it";

    Workspace& workspace = harness.model().actions().workspace();
    // Counted once for both passes. The pass without Safari starts nothing, so the number still
    // holds for the second, where exactly one app is added.
    const size_t running = workspace.runningApps().size();
    // The order matters: the bundle written in the second pass stays in the folder, so the case
    // without Safari has to run first.
    for (const bool installed : { false, true }) {
        SCOPED_TRACE(installed ? "installed" : "not installed");
        if (installed)
            ASSERT_TRUE(writeAppBundle(fixture.folder.filePath("Applications/Safari.app"), QStringLiteral("com.apple.Safari")));
        // One press opens the popover in each pass, since it was left closed before. A popover
        // still open would be closed by this press instead.
        WindowHarness::click(WindowHarness::find(setup, "showMeHow"));
        QQuickItem* open = nullptr;
        // Looked up again at each try, because the button may not exist until the popover is
        // built. The lambda stores the item it finds for the click below.
        ASSERT_TRUE(WindowHarness::waitFor([&] { return (open = WindowHarness::find(pane->window()->contentItem(), "openSafari")) && open->isVisible(); }));
        WindowHarness::click(open);
        EXPECT_FALSE(setup->property("shown").toBool());
        EXPECT_EQ(workspace.runningApps().size(), running + (installed ? 1 : 0));
    }
    // The app started last is at the back of the list, and after the second pass that has to be
    // Safari.
    const Workspace::App safari = workspace.runningApps().back();
    EXPECT_EQ(safari.bundleId, QStringLiteral("com.apple.Safari"));
    EXPECT_EQ(workspace.frontmostPid(), safari.pid) << "in front, unlike a hidden launch";
}

TEST(AppsPane, AutomationOpensItsSettingsAndTheListHoldsOnlyAppAndSiteDecisions)
{
    AppsPaneFixture fixture;
    WindowHarness& harness = *fixture.harness;
    fixture.turnAppControlOn();
    MacAlwaysAllowStore& allowed = harness.model().alwaysAllowed();
    // A decision about files, which the one-row check below expects to be left out of this pane's
    // list.
    allowed.add(JobKind::macFilesRead, fixture.folder.filePath("Documents"));
    allowed.add(JobKind::macUIRead, "com.apple.Notes");
    QQuickItem* pane = fixture.pane();
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    WindowHarness::click(WindowHarness::find(pane, "openAutomation"));
    ASSERT_EQ(harness.opener().opened().size(), 1u);
    // Only the end of the address is compared, which names the settings page.
    EXPECT_TRUE(harness.opener().opened().front().first.toString().endsWith("Privacy_Automation"));

    const auto rows = WindowHarness::findAll(pane, "allowedRow");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->property("lines").toStringList().value(0), "Read what com.apple.Notes shows without asking");
    WindowHarness::click(WindowHarness::find(rows.front(), "removeButton"));
    // The list is rebuilt some time after the click, so the rows are looked up afresh until none
    // is left.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::findAll(pane, "allowedRow").empty(); }));
    const auto headers = WindowHarness::findAll(pane, "sectionHeader");
    // Other sections have headers too, so this one is told by its text. The check also passes when
    // no header is found at all.
    EXPECT_TRUE(std::none_of(headers.begin(), headers.end(), [](QQuickItem* header) { return header->property("text") == "ALWAYS ALLOWED"; }))
        << "the section goes with its last row";
}
