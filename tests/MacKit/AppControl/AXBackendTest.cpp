/*
 * Drives AXBackend against a desktop simulated from JSON, so finding apps, performing actions,
 * reading elements and walking windows are tested without real apps. The fixture looks elements up
 * by text and wraps them in handles, the backend acts on those handles through awaited tasks, and
 * the tests read the effects back from the same desktop. Each test gets its own desktop, but the
 * steps inside one test share it, so a later check can depend on an earlier press or removal.
 */
#include "MacKit/AppControl/AXBackend.h"

#include "ActionFailure.h"
#include "MacKit/Actions/ActionError.h"
#include "support/Await.h"
#include "support/SimulatedDesktop.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using test::findElement;
using test::simulatedDesktop;

namespace {

// Holds one simulated desktop and the backend under test. A derived fixture can pass its own JSON
// in place of the default controls.
class AXBackendTest : public testing::Test {
protected:
    explicit AXBackendTest(const QByteArray& json = controls)
        : desktop(simulatedDesktop(json))
        , backend(desktop, desktop)
    {
    }

    // Searches all of app 6 anew on every call, by title unless another attribute is named. A
    // failed lookup is reported but doesn't stop the test, so the handle returned then wraps null.
    UIHandle handle(const QString& text, const QString& attribute = u"AXTitle"_s)
    {
        const AXElement found = findElement(*desktop, desktop->application(6), text, attribute);
        EXPECT_NE(found, nullptr) << text.toStdString();
        return UIHandle(found);
    }
    static const QByteArray controls;
    // Must stay declared before the backend: members are initialised in this order, and the
    // backend's constructor is given this pointer for both of its arguments.
    std::shared_ptr<DesktopWorkspace> desktop;
    AXBackend backend;
};

// Entries under "on" are effects that run when an action or attribute is used, and "errors" gives
// the code that a use fails with. Pressing Go, for example, writes "pressed" into the element
// whose id is "log", which lets a test see that the press arrived. App 2 has as its name the
// bundle identifier of app 6, to show which of the two matches wins.
const QByteArray AXBackendTest::controls = R"({"frontmost": 6, "idleSeconds": 30, "apps": [
  {"pid": 2, "name": "com.example.Forms"},
  {"pid": 3, "name": "Daemon", "bundleId": "com.example.daemon", "activationPolicy": "prohibited"},
  {"pid": 4, "bundleId": "com.example.Nameless"},
  {"pid": 6, "name": "Forms", "bundleId": "com.example.Forms", "windows": [
    {"AXTitle": "Main", "AXChildren": [
      {"AXRole": "AXButton", "AXTitle": "Go", "actions": ["AXPress"], "on": {"AXPress": [{"set": "log", "attributes": {"AXValue": "pressed"}}]}},
      {"AXRole": "AXButton", "AXTitle": "Refuser", "actions": ["AXPress"], "errors": {"AXPress": -25200}},
      {"AXRole": "AXTextField", "AXTitle": "Name", "AXValue": "old"},
      {"AXRole": "AXTextField", "AXTitle": "Stiff", "AXValue": "old", "errors": {"AXFocused": -25205}},
      {"AXRole": "AXRow", "AXTitle": "Picked", "actions": ["AXPick"], "on": {"AXSelected": [{"set": "log", "attributes": {"AXValue": "selected"}}]}},
      {"AXRole": "AXRow", "AXTitle": "Plain row"},
      {"AXRole": "AXRow", "AXTitle": "Stuck", "errors": {"AXSelected": -25200}},
      {"AXRole": "AXScrollArea", "AXTitle": "Area", "actions": ["AXScrollToVisible"], "errors": {"AXScrollToVisible": -25204}},
      {"AXRole": "AXIncrementor", "AXTitle": "Count", "AXValue": 5, "actions": ["AXIncrement", "AXDecrement"]},
      {"AXRole": "AXPopUpButton", "AXTitle": "Pick one", "actions": ["AXShowMenu"],
       "menu": {"AXChildren": [{"AXRole": "AXMenuItem", "AXTitle": "First", "actions": ["AXPress"]}]}},
      {"AXRole": "AXStaticText", "AXTitle": "Log", "id": "log", "AXValue": "idle"},
      {"AXRole": "AXButton", "AXTitle": "Doomed", "AXDescription": "Goes", "id": "doomed"},
      {"AXRole": "AXButton", "AXTitle": "Remove", "actions": ["AXPress"], "on": {"AXPress": [{"remove": "doomed"}]}},
      {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField", "AXTitle": "Secret"},
      {"AXRole": "AXStaticText", "AXTitle": "Shy", "AXSubrole": "IsSECUREd"},
      {"AXRole": "AXImage", "AXValue": "bare"},
      {"AXRole": "AXButton", "AXHelp": "Helps", "AXTitle": "Helped"}]},
    {"AXTitle": "Other", "AXChildren": [{"AXRole": "AXButton", "AXTitle": "Elsewhere"}]}],
   "menus": [{"AXChildren": [{"AXRole": "AXMenuItem", "AXTitle": "Cut", "actions": ["AXPress"]}]}]}]})";

} // namespace

TEST_F(AXBackendTest, findsRegularAppsBundleIdentifierFirst)
{
    // The answer is either the name and pid found or the full error text. "COM.EXAMPLE.forms"
    // gives app 6 although app 2 bears that name, so identifiers are tried before names, ignoring
    // case. App 4 has no name and is reported under its identifier, while the prohibited Daemon
    // counts as not running. Spaces and tabs are trimmed from the question but a newline is not,
    // so " forms\n" matches nothing.
    struct Case {
        const char16_t* asked;
        QString answer;
    } cases[] = {
        { u"COM.EXAMPLE.forms", u"Forms 6"_s },
        { u" \tforms ", u"Forms 6"_s },
        { u"com.example.nameless", u"com.example.Nameless 4"_s },
        { u"Daemon", u"“Daemon” isn't running on this Mac. Use mac_list_apps to see what is open."_s },
        { u" forms\n", u"“forms\n” isn't running on this Mac. Use mac_list_apps to see what is open."_s },
    };
    for (const Case& c : cases) {
        const QString asked = QString::fromUtf16(c.asked);
        try {
            const UIApp app = awaitTask(backend.findApp(asked));
            EXPECT_EQ(app.name + u' ' + QString::number(app.pid), c.answer) << asked.toStdString();
        } catch (const ActionError& error) {
            EXPECT_EQ(error.message(), c.answer) << asked.toStdString();
        }
    }
    EXPECT_EQ(awaitTask(backend.frontmostApp()), (UIApp { u"Forms"_s, u"com.example.Forms"_s, 6 }));
    EXPECT_EQ(awaitTask(backend.inputIdleSeconds()), 30);
    EXPECT_TRUE(backend.isTrusted());
}

TEST_F(AXBackendTest, performsEveryAction)
{
    // Resolves the title at the moment of the call, so each step acts on the tree as the steps
    // before it left it.
    const auto perform = [&](UIAction action, const QString& title, std::optional<QString> text = std::nullopt) {
        awaitTask(backend.perform(action, handle(title), std::move(text)));
    };
    const auto value = [&](const QString& title) { return AXBackend::axValueText(*desktop, handle(title).raw()); };
    const auto flag = [&](const QString& title, const QString& attribute) { return AXBackend::axBool(*desktop, handle(title).raw(), attribute); };

    perform(UIAction::press, u"Go"_s);
    EXPECT_EQ(value(u"Log"_s), u"pressed"_s);
    perform(UIAction::type, u"Name"_s, u"Ada"_s);
    EXPECT_EQ(value(u"Name"_s), u"Ada"_s);
    EXPECT_EQ(flag(u"Name"_s, u"AXFocused"_s), true);
    perform(UIAction::type, u"Stiff"_s);
    EXPECT_EQ(desktop->copyAttribute(handle(u"Stiff"_s).raw(), u"AXValue"_s).value, AXValue { QString() })
        << "typing without a text clears the field, even one that refuses focus";
    // Typing gave Name the focus and Stiff refused it, so Name still holds it here. Focusing Count
    // has to take it away.
    perform(UIAction::focus, u"Count"_s);
    EXPECT_EQ(flag(u"Count"_s, u"AXFocused"_s), true);
    EXPECT_EQ(flag(u"Name"_s, u"AXFocused"_s), false);

    // Setting AXSelected on this row would write "selected" into the log. The log still reads
    // "pressed" from the first step, so the true flag comes from the pick itself; this check
    // relies on Go having been pressed earlier.
    perform(UIAction::select, u"Picked"_s);
    EXPECT_EQ(flag(u"Picked"_s, u"AXSelected"_s), true);
    EXPECT_EQ(value(u"Log"_s), u"pressed"_s) << "a pick that works never sets AXSelected";
    perform(UIAction::select, u"Plain row"_s);
    EXPECT_EQ(flag(u"Plain row"_s, u"AXSelected"_s), true) << "no AXPick: AXSelected instead";

    // The count starts at 5, goes up to 6, and two decrements then bring it to 4.
    perform(UIAction::increment, u"Count"_s);
    EXPECT_EQ(value(u"Count"_s), u"6"_s);
    perform(UIAction::decrement, u"Count"_s);
    perform(UIAction::decrement, u"Count"_s);
    EXPECT_EQ(value(u"Count"_s), u"4"_s);

    // First is listed under the button's "menu" rather than its children, and is found in the
    // app's tree once the menu has been opened.
    perform(UIAction::showMenu, u"Pick one"_s);
    EXPECT_NE(findElement(*desktop, desktop->application(6), u"First"_s), nullptr);

    // Refuser, Area and Stuck fail with the codes set in the JSON, while Log offers no actions at
    // all and yields -25206. Stuck has no AXPick, so the code reported is the one from setting
    // AXSelected: a refusal there fails the action, unlike a refused focus while typing. The
    // message uses the snake case name of the action, as in “scroll_into_view”.
    struct Refused {
        UIAction action;
        const char16_t* title;
        QString text;
    } refused[] = {
        { UIAction::press, u"Refuser", u"The app didn't accept “press” on that element (Accessibility error -25200). Read the app again and try another element."_s },
        { UIAction::scrollIntoView, u"Area", u"The app didn't accept “scroll_into_view” on that element (Accessibility error -25204). Read the app again and try another element."_s },
        { UIAction::select, u"Stuck", u"The app didn't accept “select” on that element (Accessibility error -25200). Read the app again and try another element."_s },
        { UIAction::press, u"Log", u"The app didn't accept “press” on that element (Accessibility error -25206). Read the app again and try another element."_s },
    };
    for (const Refused& r : refused)
        EXPECT_EQ(test::actionFailure(backend.perform(r.action, handle(QString::fromUtf16(r.title)), std::nullopt)), r.text);
}

TEST_F(AXBackendTest, readsTheLiveElement)
{
    using Texts = std::array<std::optional<QString>, 3>;
    // The image has nothing but a value, so it is looked up by that attribute, and the value is
    // not among the three texts.
    EXPECT_EQ(awaitTask(backend.liveTexts(handle(u"bare"_s, u"AXValue"_s))), (Texts { std::nullopt, std::nullopt, std::nullopt }));
    EXPECT_EQ(awaitTask(backend.liveTexts(handle(u"Helped"_s))), (Texts { u"Helped"_s, std::nullopt, u"Helps"_s }));
    // The third part of an identity is the description or the help text, whichever the element
    // has: Helped has only help, Doomed only a description.
    EXPECT_EQ(awaitTask(backend.liveIdentity(handle(u"Helped"_s))), (UIIdentity { u"AXButton"_s, u"Helped"_s, u"Helps"_s }));
    EXPECT_EQ(awaitTask(backend.liveIdentity(handle(u"Doomed"_s))), (UIIdentity { u"AXButton"_s, u"Doomed"_s, u"Goes"_s }));

    EXPECT_TRUE(awaitTask(backend.stillSafe(handle(u"Go"_s))));
    EXPECT_FALSE(awaitTask(backend.stillSafe(handle(u"Secret"_s))));
    EXPECT_FALSE(awaitTask(backend.stillSafe(handle(u"Shy"_s)))) << "a subrole that says secure in any case";

    // The handle is taken before Remove is pressed, because a lookup by title would no longer find
    // the element. From here on it stands for an element that has gone.
    const UIHandle doomed = handle(u"Doomed"_s);
    awaitTask(backend.perform(UIAction::press, handle(u"Remove"_s), std::nullopt));
    EXPECT_FALSE(awaitTask(backend.stillSafe(doomed)));
    EXPECT_EQ(awaitTask(backend.liveIdentity(doomed)), std::nullopt);
    // Reading the texts of a removed element still returns three entries instead of throwing,
    // whereas its identity is empty.
    EXPECT_EQ(awaitTask(backend.liveTexts(doomed)).size(), 3u);

    // A window counts as being inside itself. An element of another window doesn't, and neither
    // does one that has been removed.
    const UIHandle main = handle(u"Main"_s);
    EXPECT_TRUE(awaitTask(backend.isInWindow(main, main)));
    EXPECT_TRUE(awaitTask(backend.isInWindow(handle(u"Go"_s), main)));
    EXPECT_FALSE(awaitTask(backend.isInWindow(handle(u"Elsewhere"_s), main)));
    EXPECT_TRUE(awaitTask(backend.isInWindow(handle(u"Cut"_s), main))) << "an item of a context menu has no window";
    EXPECT_FALSE(awaitTask(backend.isInWindow(doomed, main)));
}

TEST_F(AXBackendTest, walksTheChosenWindowOnAWorker)
{
    const UIApp forms { u"Forms"_s, u"com.example.Forms"_s, 6 };
    // The window title is matched without regard to case, so "other" picks Other. The limit of 400
    // is far above the four nodes there.
    const UIWalk walk = awaitTask(backend.walkWindow(forms, u"other"_s, 400, 40));
    EXPECT_EQ(walk.window, u"Other"_s);
    EXPECT_EQ(walk.nodes.size(), 4u) << "the window and its button, the open menu and its item";
    // Without a title the walk takes Main. That window has seventeen elements below it, so a limit
    // of 2 stops after two nodes and the result is marked as truncated.
    const UIBackend::Walked walked = awaitTask(backend.walk(forms, 2, 40));
    EXPECT_EQ(walked.window, u"Main"_s);
    EXPECT_EQ(walked.nodes.size(), 2u);
    EXPECT_TRUE(walked.truncated);
}
