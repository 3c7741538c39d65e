/*
 * Checks how a window is chosen and read into a flat list of nodes. Each test describes an app in
 * JSON, builds a simulated desktop from it and calls WindowWalk::walk with a window argument, a
 * node limit and a depth limit. The walk picks one window, lists all windows with their flags, and
 * then reads the chosen window's elements followed by the open menus. A window that cannot be
 * found ends in an ActionError, while a limit that is reached only marks the walk as truncated.
 */
#include "MacKit/AppControl/WindowWalk.h"

#include "MacKit/Actions/ActionError.h"
#include "support/SimulatedDesktop.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using test::simulatedDesktop;

namespace {

// The process id has to be the one desktopOf writes, or the walk would look for a different
// application.
const UIApp app { u"Editor"_s, u"com.example.Editor"_s, 8 };

// The argument is pasted in as raw JSON members after a comma, so it must not be empty.
QByteArray desktopOf(const QByteArray& appKeys)
{
    return R"({"apps": [{"pid": 8, "name": "Editor", )" + appKeys + "}]}";
}

// The limits are wide enough to play no part here, so an error is about the choice of window.
QString walkError(DesktopWorkspace& desktop, const std::optional<QString>& window)
{
    try {
        WindowWalk::walk(desktop, app, window, 400, 40);
    } catch (const ActionError& error) {
        return error.message();
    }
    return u"no error"_s;
}

// Writes each node as title@depth, which shows order and nesting in one flat list; a node without
// a title appears as a dash.
std::vector<QString> titlesOf(const UIWalk& walk)
{
    std::vector<QString> titles;
    for (const UINodeInfo& node : walk.nodes)
        titles.push_back(node.title.value_or(u"-"_s) + u'@' + QString::number(node.depth));
    return titles;
}

} // namespace

TEST(WindowWalk, choosesTheWindowTheAgentMeant)
{
    // The second window is titled 3, and there are three windows, so the argument 3 could mean
    // either one. The position wins and gives the third window, Focused.
    const auto twoAndThree = simulatedDesktop(desktopOf(R"("windows": [{"AXTitle": "One"}, {"AXTitle": "3", "AXMain": true},
        {"AXTitle": "Focused", "AXFocused": true}])"));
    const auto mainOnly = simulatedDesktop(desktopOf(R"("windows": [{"AXTitle": "One"}, {"AXTitle": "Two", "AXMain": true}])"));
    const auto plain = simulatedDesktop(desktopOf(R"("windows": [{"AXTitle": "One"}, {}])"));
    struct Case {
        const char* name;
        DesktopWorkspace& desktop;
        // Without an argument, or with only blanks, the choice goes to the focused window, then
        // the main one, then the first. A number is trimmed and counts from 1; past the last
        // window it is tried as a title.
        std::optional<QString> window;
        // The word no stands for a walk that throws, as with the argument 4, which is neither a
        // position nor a title.
        QString chosen;
    } cases[] = {
        { "focused before main", *twoAndThree, std::nullopt, u"Focused"_s },
        { "blanks are no argument", *twoAndThree, u" \t "_s, u"Focused"_s },
        { "the main one", *mainOnly, std::nullopt, u"Two"_s },
        { "else the first", *plain, std::nullopt, u"One"_s },
        { "by number", *mainOnly, u" 2 "_s, u"Two"_s },
        { "a number past the count is a title", *twoAndThree, u"4"_s, u"no"_s },
        { "a number within the count", *twoAndThree, u"3"_s, u"Focused"_s },
        { "by title in any case", *twoAndThree, u"focused"_s, u"Focused"_s },
    };
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(WindowWalk::walk(c.desktop, app, c.window, 400, 40).window, c.chosen) << c.name;
        } catch (const ActionError& error) {
            // Reached only when the walk throws, so this passes just for rows that expect no; the
            // message is printed to show what went wrong otherwise.
            EXPECT_EQ(u"no"_s, c.chosen) << c.name << ": " << error.message().toStdString();
        }
    }
    // Numbers below 1 are no positions, so they are tried as titles, compared as written.
    const auto titled = simulatedDesktop(desktopOf(R"("windows": [{"AXTitle": "0"}, {"AXTitle": "3"}, {"AXTitle": "-1"}, {"AXTitle": "+0"}])"));
    for (const char16_t* text : { u"0", u"-1", u"+0" })
        EXPECT_EQ(WindowWalk::walk(*titled, app, QString::fromUtf16(text), 400, 40).window, QString::fromUtf16(text));
    const auto twoWindows = simulatedDesktop(desktopOf(R"("windows": [{"AXTitle": "One"}, {"AXTitle": "3"}])"));
    EXPECT_EQ(WindowWalk::walk(*twoWindows, app, u"3"_s, 400, 40).window, u"3"_s) << "3 is past two windows, so a title";

    EXPECT_EQ(walkError(*plain, u"Nope"_s), u"Editor has no window called “Nope”. Its windows: 1. One; 2. untitled."_s);
    const auto none = simulatedDesktop(desktopOf(R"("windows": [])"));
    EXPECT_EQ(walkError(*none, std::nullopt), u"Editor has no open window to read."_s);
    // With an argument the error is about the name that was not found, even when there are no
    // windows at all; without one it says that nothing is open.
    EXPECT_EQ(walkError(*none, u"1"_s), u"Editor has no window called “1”. Its windows: none."_s);
}

TEST(WindowWalk, listsEveryWindowWithOneMainAndOneFocused)
{
    // Two windows claim to be main, and only the first may keep the flag in the list.
    const auto desktop = simulatedDesktop(desktopOf(R"("windows": [{"AXTitle": "A", "AXMain": true}, {"AXTitle": "B", "AXFocused": true, "AXMain": true}, {}])"));
    const UIWalk walk = WindowWalk::walk(*desktop, app, std::nullopt, 400, 40);
    // A flag that does not apply is absent, not false, and the window without a title has nothing
    // but its index.
    EXPECT_EQ(walk.windows, (std::vector<UIWindowInfo> { { 1, u"A"_s, true, std::nullopt }, { 2, u"B"_s, std::nullopt, true }, { 3 } }));
    EXPECT_EQ(walk.window, u"B"_s);
    // The window itself is the first node, and its handle is also given separately.
    EXPECT_EQ(walk.windowHandle, walk.nodes.front().handle);
    // The walk sets this on the application element, which bounds how long a request to an app
    // that does not answer can take.
    EXPECT_EQ(desktop->messagingTimeout(desktop->application(8)), 2);
}

TEST(WindowWalk, walksTheWindowThenItsOpenMenusWithinTheLimits)
{
    // The walk goes depth first: a node, then its children, then its next sibling. Open menus
    // follow as tops of their own at depth 0. The menu bar is there to show that it is not read.
    const auto desktop = simulatedDesktop(desktopOf(R"("windows": [{"AXTitle": "W", "AXChildren": [
        {"AXRole": "AXGroup", "AXTitle": "G", "AXChildren": [{"AXRole": "AXButton", "AXTitle": "B"}]},
        {"AXRole": "AXButton", "AXTitle": "C"}]}],
      "menus": [{"AXTitle": "M1", "AXChildren": [{"AXRole": "AXMenuItem", "AXTitle": "I1"}]}, {"AXTitle": "M2"}],
      "menuBar": {"AXTitle": "Bar"})"));
    struct Case {
        const char* name;
        int maxNodes;
        int maxDepth;
        std::vector<QString> nodes;
        // True whenever a limit was met, even if nothing is missing. With a depth limit of 2 all
        // seven nodes are listed, but B sits at the limit, so the walk counts as cut. A node limit
        // of exactly 7 is not exceeded and leaves this false.
        bool truncated;
    } cases[] = {
        { "everything", 400, 40, { u"W@0"_s, u"G@1"_s, u"B@2"_s, u"C@1"_s, u"M1@0"_s, u"I1@1"_s, u"M2@0"_s }, false },
        { "no nodes at all", 0, 40, {}, true },
        { "the tops only", 400, 0, { u"W@0"_s, u"M1@0"_s, u"M2@0"_s }, true },
        { "a leaf at the depth limit", 400, 2, { u"W@0"_s, u"G@1"_s, u"B@2"_s, u"C@1"_s, u"M1@0"_s, u"I1@1"_s, u"M2@0"_s }, true },
        { "stopped at the node limit", 3, 40, { u"W@0"_s, u"G@1"_s, u"B@2"_s }, true },
        { "exactly the node count", 7, 40, { u"W@0"_s, u"G@1"_s, u"B@2"_s, u"C@1"_s, u"M1@0"_s, u"I1@1"_s, u"M2@0"_s }, false },
    };
    for (const Case& c : cases) {
        const UIWalk walk = WindowWalk::walk(*desktop, app, std::nullopt, c.maxNodes, c.maxDepth);
        EXPECT_EQ(titlesOf(walk), c.nodes) << c.name;
        EXPECT_EQ(walk.truncated, c.truncated) << c.name;
    }
}

TEST(WindowWalk, readsEachElementsAttributes)
{
    // Sixty menu items are more than the forty choices that are kept, and a comma goes before each
    // but the first to keep the array valid.
    QByteArray items;
    for (int i = 1; i <= 60; ++i)
        items += (i > 1 ? "," : "") + QStringLiteral(R"({"AXRole": "AXMenuItem", "AXTitle": "Item %1"})").arg(i).toUtf8();
    const auto desktop = simulatedDesktop(desktopOf(R"("windows": [{"AXTitle": "W", "AXChildren": [
        {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField", "AXTitle": "Password", "AXHelp": "Yours",
         "AXValue": "hunter2", "AXValueDescription": "secret", "AXMinValue": 1, "AXAllowedValues": ["a"],
         "AXEnabled": false, "AXFocused": true, "actions": ["AXConfirm"]},
        {"AXRole": "AXCheckBox", "AXTitle": "On", "AXValue": 1},
        {"AXRole": "AXCheckBox", "AXTitle": "Flag", "AXValue": true, "AXEnabled": 0},
        {"AXRole": "AXSlider", "AXValue": 2.5, "AXMinValue": "0", "AXMaxValue": 10, "AXValueDescription": "half"},
        {"AXRole": "AXPopUpButton", "AXTitle": "Many", "AXChildren": [{"AXRole": "AXMenu", "AXChildren": [)" + items + R"(]}]},
        {"AXRole": "AXRadioGroup", "AXChildren": [{"AXRole": "AXRadioButton", "AXTitle": "Left"},
            {"AXRole": "AXRadioButton", "AXDescription": "Middle"}, {"AXRole": "AXRadioButton", "AXValue": 0}, {"AXRole": "AXRadioButton"}]},
        {"AXRole": "AXComboBox", "AXAllowedValues": [null, {}, [1]]},
        {"AXRole": "AXComboBox", "AXAllowedValues": ["x", 4, false, null]},
        {"AXTitle": "Mute", "errors": {"AXRole": -25204}}]}])"));
    // The depth limit of 1 leaves the menu items and radio buttons out of the node list, so their
    // titles can only arrive as choices of their parent.
    const UIWalk walk = WindowWalk::walk(*desktop, app, std::nullopt, 400, 1);
    // The window and its nine children. This must stop the test on failure, because the lines
    // below index the nodes unchecked.
    ASSERT_EQ(walk.nodes.size(), 10u);

    const UINodeInfo& secure = walk.nodes[1];
    UINodeInfo expected;
    expected.depth = 1;
    expected.role = u"AXTextField"_s;
    expected.subrole = u"AXSecureTextField"_s;
    expected.title = u"Password"_s;
    // The label comes from the help text here, as the element has no description.
    expected.label = u"Yours"_s;
    expected.enabled = false;
    expected.focused = true;
    expected.actions = QStringList { u"AXConfirm"_s };
    // The handle is made by the simulated desktop and cannot be known beforehand, so it is taken
    // from the result and left out of what this comparison proves.
    expected.handle = secure.handle;
    EXPECT_EQ(secure, expected) << "no value, description, bounds or choices for a secure field";

    EXPECT_EQ(walk.nodes[2].value, u"1"_s);
    // The element does not state whether it is enabled or focused, so these are the defaults:
    // enabled, not focused.
    EXPECT_TRUE(walk.nodes[2].enabled);
    EXPECT_FALSE(walk.nodes[2].focused);
    EXPECT_EQ(walk.nodes[3].value, u"1"_s) << "a boolean is a number object";
    // The number 0 counts as false here.
    EXPECT_FALSE(walk.nodes[3].enabled);
    EXPECT_EQ(walk.nodes[4].value, u"2.5"_s);
    EXPECT_EQ(walk.nodes[4].minValue, std::nullopt) << "bounds come from numbers only";
    EXPECT_EQ(walk.nodes[4].maxValue, u"10"_s);
    EXPECT_EQ(walk.nodes[4].valueDescription, u"half"_s);
    ASSERT_TRUE(walk.nodes[5].choices);
    EXPECT_EQ(walk.nodes[5].choices->size(), 40);
    // The first forty are kept in order, so the list ends at Item 40.
    EXPECT_EQ(walk.nodes[5].choices->back(), u"Item 40"_s);
    // Each choice reads as its title, else its description, else its value; the fourth button has
    // none of these and is left out.
    EXPECT_EQ(walk.nodes[6].choices, (QStringList { u"Left"_s, u"Middle"_s, u"0"_s }));
    EXPECT_EQ(walk.nodes[7].choices, QStringList {}) << "allowed values of no usable kind give an empty list";
    // Numbers and booleans become text, so false gives 0, while null is skipped.
    EXPECT_EQ(walk.nodes[8].choices, (QStringList { u"x"_s, u"4"_s, u"0"_s }));
    EXPECT_EQ(walk.nodes[9].role, u"AXUnknown"_s) << "a role that cannot be read";
    EXPECT_EQ(walk.nodes[9].title, u"Mute"_s);
    // No list at all, unlike the empty one above: this element has neither allowed values nor
    // children to choose from.
    EXPECT_EQ(walk.nodes[9].choices, std::nullopt);
}
