/*
 * Drives a desktop described in JSON through the Accessibility interface and checks what a caller
 * reads back. Each test builds its own desktop, takes an app's element by pid, finds elements
 * below it by title or another attribute, and then reads, writes, acts or hit-tests. The small
 * helpers unwrap the variant inside an Answer, so a test can compare plain texts, numbers and
 * elements; where the error code matters, a test calls copyAttribute itself. Element handles can
 * be kept across actions, and several checks rest on what an old handle answers once its element
 * or app is gone.
 */
#include "Platform/DesktopWorkspace.h"
#include "support/SimulatedDesktop.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using test::findElement;
using test::simulatedDesktop;

namespace {

// One app with a window of everyday controls, a second window, an open context menu and a menu bar.
const QByteArray mailer = R"({"frontmost": 7, "apps": [{"pid": 7, "name": "Mailer", "bundleId": "com.example.Mailer",
  "windows": [
    {"AXTitle": "Draft", "AXMain": true, "AXPosition": [0, 0], "AXSize": [400, 300], "id": "draft", "AXChildren": [
      {"AXRole": "AXCheckBox", "AXTitle": "Urgent", "AXValue": 0, "actions": ["AXPress"], "AXIdentifier": "urgent",
       "AXURL": "https://example.com/urgent"},
      {"AXRole": "AXRadioGroup", "AXChildren": [
        {"AXRole": "AXRadioButton", "AXTitle": "Plain", "AXValue": 1, "actions": ["AXPress"]},
        {"AXRole": "AXRadioButton", "AXTitle": "Rich", "AXValue": 0, "actions": ["AXPress"]}]},
      {"AXRole": "AXIncrementor", "AXTitle": "Copies", "AXValue": 2, "AXMinValue": 1, "AXMaxValue": 3,
       "actions": ["AXIncrement", "AXDecrement"]},
      {"AXRole": "AXRow", "AXTitle": "Inbox", "actions": ["AXPick"]},
      {"AXRole": "AXTextField", "AXTitle": "To", "AXFocused": true, "id": "to"},
      {"AXRole": "AXTextField", "AXTitle": "Subject", "AXFocused": false},
      {"AXRole": "AXButton", "AXTitle": "More", "actions": ["AXShowMenu"],
       "menu": {"AXTitle": "More menu", "actions": ["AXCancel"], "AXChildren": [{"AXRole": "AXMenuItem", "AXTitle": "Archive", "actions": ["AXPress"]}]}},
      {"AXRole": "AXButton", "AXTitle": "Broken", "actions": ["AXPress"], "errors": {"AXPress": -25200, "AXDescription": -25204}},
      {"AXRole": "AXButton", "AXTitle": "Send", "actions": ["AXPress"], "on": {"AXPress": [
        {"set": "status", "attributes": {"AXValue": "Sent"}},
        {"add": "draft", "element": {"AXRole": "AXStaticText", "AXTitle": "Receipt"}},
        {"remove": "to"},
        {"set": "self", "attributes": {"AXEnabled": false}},
        {"launch": {"pid": 9, "name": "Receipts", "windows": [{"AXTitle": "Receipt"}]}},
        {"frontmost": 9}]}},
      {"AXRole": "AXStaticText", "id": "status", "AXValue": "Draft"}]},
    {"AXTitle": "Second", "AXFocused": true}],
  "menus": [{"AXTitle": "Context", "AXChildren": [{"AXRole": "AXMenuItem", "AXTitle": "Copy", "actions": ["AXPress"]}]}],
  "menuBar": {"AXChildren": [{"AXRole": "AXMenuBarItem", "AXTitle": "File", "actions": ["AXShowMenu"],
    "menu": {"AXChildren": [{"AXRole": "AXMenuItem", "AXTitle": "New"}]}}]}}]})";

// Gives the attribute only when it holds a text. An error, a missing value and a value of another
// type all come back as nullopt, so a comparison with a text then fails without an exception.
std::optional<QString> text(Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const Accessibility::Answer answer = ax.copyAttribute(element, attribute);
    // The pointer reaches into answer, so answer must be a named local; the text is copied out
    // before it goes.
    const auto* found = std::get_if<QString>(&answer.value.value);
    return found ? std::optional(*found) : std::nullopt;
}

// Serves for on/off attributes too: the tests compare AXFocused, AXSelected and AXEnabled with 1
// and 0, since a JSON true or false is read back as an AXNumber.
std::optional<double> number(Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const Accessibility::Answer answer = ax.copyAttribute(element, attribute);
    const auto* found = std::get_if<AXNumber>(&answer.value.value);
    return found ? std::optional(found->value) : std::nullopt;
}

// Returns nullptr for an error, a missing value or a value that is not an element. A check against
// nullptr therefore says that no element came back, not why.
AXElement element(Accessibility& ax, const AXElement& of, const QString& attribute)
{
    const Accessibility::Answer answer = ax.copyAttribute(of, attribute);
    const auto* found = std::get_if<AXElement>(&answer.value.value);
    return found ? *found : nullptr;
}

// Lists the titles of the elements an attribute holds, in their order. An element without a title
// counts as "-", which keeps the length and the positions right; an attribute that is not a list
// gives an empty vector.
std::vector<QString> titles(Accessibility& ax, const AXElement& of, const QString& attribute)
{
    std::vector<QString> found;
    const Accessibility::Answer answer = ax.copyAttribute(of, attribute);
    if (const auto* items = std::get_if<std::vector<AXValue>>(&answer.value.value)) {
        // Each item has to be an element: std::get throws std::bad_variant_access on any other
        // type, which fails the test.
        for (const AXValue& item : *items)
            found.push_back(text(ax, std::get<AXElement>(item.value), u"AXTitle"_s).value_or(u"-"_s));
    }
    return found;
}

} // namespace

TEST(DesktopAccessibility, derivesWhereEveryElementSits)
{
    const auto desktop = simulatedDesktop(mailer);
    Accessibility& ax = *desktop;
    const AXElement app = ax.application(7);
    // The parent and window checks further down compare handles with ==, so they need the same
    // element to be given on each request.
    EXPECT_EQ(ax.application(7), app) << "one element per app";
    EXPECT_EQ(text(ax, app, u"AXRole"_s), u"AXApplication"_s);
    EXPECT_EQ(titles(ax, app, u"AXWindows"_s), (std::vector<QString> { u"Draft"_s, u"Second"_s }));
    // The last "-" is the menu bar, which has no AXTitle in the JSON.
    EXPECT_EQ(titles(ax, app, u"AXChildren"_s), (std::vector<QString> { u"Draft"_s, u"Second"_s, u"Context"_s, u"-"_s }))
        << "windows, open menus, then the menu bar";
    // Focused and main are separate marks: the JSON puts AXFocused on Second and AXMain on Draft,
    // so the two reads must differ.
    EXPECT_EQ(text(ax, element(ax, app, u"AXFocusedWindow"_s), u"AXTitle"_s), u"Second"_s);
    EXPECT_EQ(text(ax, element(ax, app, u"AXMainWindow"_s), u"AXTitle"_s), u"Draft"_s);
    EXPECT_EQ(text(ax, element(ax, app, u"AXMenuBar"_s), u"AXRole"_s), u"AXMenuBar"_s);

    const AXElement draft = findElement(ax, app, u"Draft"_s);
    EXPECT_EQ(text(ax, draft, u"AXRole"_s), u"AXWindow"_s) << "a window's role by default";
    EXPECT_EQ(element(ax, draft, u"AXParent"_s), app);
    // Rich sits inside a radio group inside Draft. AXParent gives the next level up, the group,
    // while AXWindow passes over it to the window.
    const AXElement rich = findElement(ax, app, u"Rich"_s);
    EXPECT_EQ(element(ax, rich, u"AXWindow"_s), draft);
    EXPECT_EQ(text(ax, element(ax, rich, u"AXParent"_s), u"AXRole"_s), u"AXRadioGroup"_s);

    const AXElement copy = findElement(ax, app, u"Copy"_s);
    const AXElement context = element(ax, copy, u"AXParent"_s);
    EXPECT_EQ(text(ax, context, u"AXRole"_s), u"AXMenu"_s);
    EXPECT_EQ(element(ax, context, u"AXParent"_s), app) << "an open menu belongs to the app";
    EXPECT_EQ(element(ax, copy, u"AXWindow"_s), nullptr) << "no window inside menus";
    // File's menu has no title, hence the one "-"; the item New is one level further down and does
    // not show here.
    EXPECT_EQ(titles(ax, findElement(ax, app, u"File"_s), u"AXChildren"_s), (std::vector<QString> { u"-"_s }))
        << "a menu-bar item holds its menu, open or not";
    const AXElement fresh = findElement(ax, app, u"New"_s);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(element(ax, fresh, u"AXWindow"_s), nullptr) << "no window inside the menu bar";
    EXPECT_EQ(findElement(ax, app, u"Archive"_s), nullptr) << "a closed menu of a window's button is nobody's child";

    const AXElement urgent = findElement(ax, app, u"Urgent"_s);
    // The JSON gives Urgent no AXHelp. Such an absent attribute answers noValue, which is a
    // different code from the attributeUnsupported that a refused write gets.
    EXPECT_EQ(ax.copyAttribute(urgent, u"AXHelp"_s).error, Accessibility::noValue);
    EXPECT_EQ(text(ax, urgent, u"AXIdentifier"_s), u"urgent"_s);
    EXPECT_EQ(text(ax, urgent, u"AXURL"_s), u"https://example.com/urgent"_s);
    EXPECT_EQ(ax.actionNames(urgent).names, QStringList { u"AXPress"_s });
    EXPECT_EQ(ax.inputIdleSeconds(), 3600) << "a person away for an hour, unless the file says";
    ax.setMessagingTimeout(app, 2);
    EXPECT_EQ(desktop->messagingTimeout(app), 2);
}

TEST(DesktopAccessibility, actingChangesTheTreeAsAPersonWould)
{
    const auto desktop = simulatedDesktop(mailer);
    Accessibility& ax = *desktop;
    const AXElement app = ax.application(7);
    // Searches the tree anew on each call, so a check sees the state after the last action, and an
    // element that has left the tree comes back as nullptr. The title must end in a null
    // character, as a u"" literal does, because fromUtf16 is given no length.
    const auto at = [&](const char16_t* title) { return findElement(ax, app, QString::fromUtf16(title)); };

    EXPECT_EQ(ax.performAction(at(u"Urgent"), u"AXPress"_s), Accessibility::success);
    EXPECT_EQ(number(ax, at(u"Urgent"), u"AXValue"_s), 1);
    ax.performAction(at(u"Urgent"), u"AXPress"_s);
    EXPECT_EQ(number(ax, at(u"Urgent"), u"AXValue"_s), 0) << "a checkbox toggles";

    // Plain starts at 1 and Rich at 0, so this one press has to change both buttons.
    ax.performAction(at(u"Rich"), u"AXPress"_s);
    EXPECT_EQ(number(ax, at(u"Rich"), u"AXValue"_s), 1);
    EXPECT_EQ(number(ax, at(u"Plain"), u"AXValue"_s), 0) << "one radio button of a group is on";

    // Copies starts at 2 with a range of 1 to 3: three steps up give 3, 3, 3. The four steps down
    // that follow give 2, 1, 1, 1.
    for (int i = 0; i < 3; ++i)
        ax.performAction(at(u"Copies"), u"AXIncrement"_s);
    EXPECT_EQ(number(ax, at(u"Copies"), u"AXValue"_s), 3) << "held at its maximum";
    for (int i = 0; i < 4; ++i)
        ax.performAction(at(u"Copies"), u"AXDecrement"_s);
    EXPECT_EQ(number(ax, at(u"Copies"), u"AXValue"_s), 1) << "held at its minimum";

    ax.performAction(at(u"Inbox"), u"AXPick"_s);
    EXPECT_EQ(number(ax, at(u"Inbox"), u"AXSelected"_s), 1);

    // To holds the focus in the JSON. Focusing Subject must clear To but leave the window Second
    // alone, whose AXFocused says which window has the focus and not which control.
    EXPECT_EQ(ax.setAttribute(at(u"Subject"), u"AXFocused"_s, { AXNumber { 1, true } }), Accessibility::success);
    EXPECT_EQ(number(ax, at(u"Subject"), u"AXFocused"_s), 1);
    EXPECT_EQ(number(ax, at(u"To"), u"AXFocused"_s), 0) << "focus moves";
    EXPECT_EQ(number(ax, at(u"Second"), u"AXFocused"_s), 1) << "a window keeps its own";
    // The JSON gives Subject no AXValue, so this write also shows that an attribute can be created
    // by setting it.
    ax.setAttribute(at(u"Subject"), u"AXValue"_s, { u"Hello"_s });
    EXPECT_EQ(text(ax, at(u"Subject"), u"AXValue"_s), u"Hello"_s);
    EXPECT_EQ(ax.setAttribute(at(u"Subject"), u"AXChildren"_s, {}), Accessibility::attributeUnsupported);

    ax.performAction(at(u"More"), u"AXShowMenu"_s);
    const AXElement archive = at(u"Archive");
    ASSERT_NE(archive, nullptr) << "the opened menu is among the app's children";
    // Two windows, the Context menu, the menu bar and the menu just opened make five; there were
    // four before.
    EXPECT_EQ(titles(ax, app, u"AXChildren"_s).size(), 5u);
    ax.performAction(archive, u"AXPress"_s);
    EXPECT_EQ(at(u"Archive"), nullptr) << "pressing an item closes its menu";
    // The press on Archive closed the menu, so it has to be opened again before it can be
    // cancelled. AXCancel is an action of the menu itself, not of its items.
    ax.performAction(at(u"More"), u"AXShowMenu"_s);
    ax.performAction(at(u"More menu"), u"AXCancel"_s);
    EXPECT_EQ(at(u"Archive"), nullptr) << "cancel closes it too";

    // Urgent lists only AXPress among its actions.
    EXPECT_EQ(ax.performAction(at(u"Urgent"), u"AXShowMenu"_s), Accessibility::actionUnsupported);
    // The code under "errors" in the JSON is returned as it stands, for an action and for an
    // attribute alike.
    EXPECT_EQ(ax.performAction(at(u"Broken"), u"AXPress"_s), -25200);
    EXPECT_EQ(ax.copyAttribute(at(u"Broken"), u"AXDescription"_s).error, -25204);
    EXPECT_EQ(ax.copyAttribute(at(u"Broken"), u"AXTitle"_s).error, Accessibility::success) << "only the listed ones fail";
}

TEST(DesktopAccessibility, effectsRunInOrderAndTheNextReadSeesThem)
{
    const auto desktop = simulatedDesktop(mailer);
    Accessibility& ax = *desktop;
    const AXElement app = ax.application(7);
    // Both handles are taken before the press: the effects remove To, and a later search could no
    // longer find it.
    const AXElement to = findElement(ax, app, u"To"_s);
    const AXElement send = findElement(ax, app, u"Send"_s);

    ASSERT_EQ(ax.performAction(send, u"AXPress"_s), Accessibility::success);
    // The status element has no title, so it is searched for by its AXValue, which the first
    // effect changed from Draft to Sent.
    EXPECT_NE(findElement(ax, app, u"Sent"_s, u"AXValue"_s), nullptr);
    EXPECT_EQ(titles(ax, findElement(ax, app, u"Draft"_s), u"AXChildren"_s).back(), u"Receipt"_s) << "added as the last child";
    EXPECT_EQ(findElement(ax, app, u"To"_s), nullptr);
    EXPECT_EQ(ax.copyAttribute(to, u"AXRole"_s).error, Accessibility::invalidElement) << "a removed element is dead";
    EXPECT_EQ(ax.performAction(to, u"AXPress"_s), Accessibility::invalidElement);
    EXPECT_EQ(number(ax, send, u"AXEnabled"_s), 0) << "self is the element acted on";

    // Pid 9 exists only since the launch effect, which stands just before the frontmost effect in
    // the list.
    EXPECT_EQ(desktop->frontmostPid(), 9);
    ASSERT_EQ(desktop->runningApps().size(), 2u);
    EXPECT_EQ(desktop->runningApps().back().name, u"Receipts"_s);
    EXPECT_EQ(titles(ax, ax.application(9), u"AXWindows"_s), (std::vector<QString> { u"Receipt"_s }));

    // Taken while app 7 still runs, to see what an old handle answers after the quit.
    const AXElement draft = findElement(ax, app, u"Draft"_s);
    EXPECT_TRUE(desktop->terminate(7));
    EXPECT_EQ(ax.copyAttribute(draft, u"AXTitle"_s).error, Accessibility::invalidElement) << "every element of an app that quit";
    EXPECT_EQ(ax.copyAttribute(ax.application(7), u"AXWindows"_s).error, Accessibility::invalidElement);
    EXPECT_EQ(ax.elementAtPoint(app, { 5, 5 }), nullptr);
}

TEST(DesktopAccessibility, anEffectQuitsTheAppWhateverItsAnswerToQuit)
{
    // With "onQuit" set to "refuses", a request to quit through terminate is turned down; the quit
    // effect has to end the app all the same.
    const auto desktop = simulatedDesktop(R"({"frontmost": 3, "apps": [{"pid": 3, "name": "Stubborn", "onQuit": "refuses",
        "windows": [{"AXTitle": "Main", "AXChildren": [{"AXRole": "AXButton", "AXTitle": "Quit", "actions": ["AXPress"],
            "on": {"AXPress": [{"frontmost": null}, {"quit": 3}]}}]}]}]})");
    const AXElement quit = findElement(*desktop, desktop->application(3), u"Quit"_s);
    // The press reports success although its own effects remove the button it acted on.
    EXPECT_EQ(desktop->performAction(quit, u"AXPress"_s), Accessibility::success);
    EXPECT_TRUE(desktop->runningApps().empty());
    EXPECT_EQ(desktop->frontmostPid(), std::nullopt);
    EXPECT_EQ(desktop->copyAttribute(quit, u"AXTitle"_s).error, Accessibility::invalidElement);
}

TEST(DesktopAccessibility, findsTheDeepestElementAtAPointMenusFirst)
{
    // Under covers 10 to 30 on both axes and Over 15 to 35, so they overlap from 15 to 30. Popup,
    // at 80 to 120, lies across the corner of Front, which ends at 100; Back reaches 300. The
    // group around Under and Over has no frame of its own.
    const auto desktop = simulatedDesktop(R"({"idleSeconds": 12, "apps": [{"pid": 5, "name": "Canvas",
      "windows": [
        {"AXTitle": "Front", "AXPosition": [0, 0], "AXSize": [100, 100], "AXChildren": [
          {"AXRole": "AXGroup", "AXChildren": [
            {"AXRole": "AXButton", "AXTitle": "Under", "AXPosition": [10, 10], "AXSize": [20, 20]},
            {"AXRole": "AXButton", "AXTitle": "Over", "AXPosition": [15, 15], "AXSize": [20, 20]}]},
          {"AXRole": "AXButton", "AXTitle": "Gone", "id": "gone", "AXPosition": [50, 50], "AXSize": [10, 10]},
          {"AXRole": "AXButton", "AXTitle": "Remover", "actions": ["AXPress"], "on": {"AXPress": [{"remove": "gone"}]}}]},
        {"AXTitle": "Back", "AXPosition": [0, 0], "AXSize": [300, 300]}],
      "menus": [{"AXTitle": "Popup", "AXPosition": [80, 80], "AXSize": [40, 40]}]}]})");
    Accessibility& ax = *desktop;
    const AXElement app = ax.application(5);
    // Tells an element without a title ("?") from no element at all ("none").
    const auto titleAt = [&](double x, double y) {
        const AXElement found = ax.elementAtPoint(app, { x, y });
        return found ? text(ax, found, u"AXTitle"_s).value_or(u"?"_s) : u"none"_s;
    };
    EXPECT_EQ(titleAt(20, 20), u"Over"_s) << "later siblings draw above; the frameless group is searched";
    // Over starts at 15, so 12 falls in Under alone.
    EXPECT_EQ(titleAt(12, 12), u"Under"_s);
    EXPECT_EQ(titleAt(5, 5), u"Front"_s);
    EXPECT_EQ(titleAt(90, 90), u"Popup"_s) << "open menus draw above windows";
    EXPECT_EQ(titleAt(200, 200), u"Back"_s);
    EXPECT_EQ(titleAt(55, 55), u"Gone"_s);
    // Remover has no frame and is reached by title. Once it has removed Gone, the same point falls
    // through to the window behind.
    ax.performAction(findElement(ax, app, u"Remover"_s), u"AXPress"_s);
    EXPECT_EQ(titleAt(55, 55), u"Front"_s);
    EXPECT_EQ(titleAt(500, 500), u"none"_s);
    EXPECT_EQ(ax.inputIdleSeconds(), 12);
}
