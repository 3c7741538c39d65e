/*
 * Checks the path from an agent's list of steps to a control on screen. UISteps::parse turns JSON
 * into UIStep values or throws at the first fault, describe writes the plan as numbered lines for
 * a person, and match looks for a step's target among the nodes of a window that was just read.
 * axRole brings a role written in plain words into the accessibility form that match compares.
 * When a target stays ambiguous, match throws an ActionError instead of choosing. The messages are
 * compared in full.
 */
#include "MacKit/AppControl/UISteps.h"

#include "MacKit/Actions/ActionError.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Only an ActionError becomes text; any other exception escapes and fails the test.
QString refusalOf(const JSONArray& objects)
{
    try {
        UISteps::parse(objects);
    } catch (const ActionError& error) {
        return error.message();
    }
    return u"accepted"_s;
}

// Takes any JSON value, so a step that is not even an object can be tested as well.
JSONArray one(JSONValue object)
{
    return JSONArray { std::move(object) };
}

JSONValue press(const QString& target)
{
    return JSONValue::object({ { u"action"_s, u"press"_s }, { u"target"_s, target } });
}

// By default a node can be pressed and is enabled, so a test states only what makes its node
// unsuitable.
UINodeInfo node(const QString& role, std::optional<QString> title, QStringList actions = { u"AXPress"_s }, bool enabled = true)
{
    UINodeInfo info;
    info.role = role;
    info.title = std::move(title);
    info.actions = std::move(actions);
    info.enabled = enabled;
    info.handle = UIHandle(std::make_shared<AXObject>()); // equal titles, different elements
    return info;
}

// Names the node that match chose by its position, counted from 1, or gives the refusal. Comparing
// whole nodes is enough even for equal titles, because each node has its own handle.
QString matched(const UIStep& step, const std::vector<UINodeInfo>& nodes)
{
    try {
        const UINodeInfo found = UISteps::match(step, nodes);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] == found)
                return u"node "_s + QString::number(i + 1);
        }
        return u"a node not in the walk"_s;
    } catch (const ActionError& error) {
        return error.message();
    }
}

// Sets the first four fields only; steps with text or seconds are written out in full where they
// are needed.
UIStep step(const QString& action, const QString& target, std::optional<QString> role = std::nullopt, std::optional<int> index = std::nullopt)
{
    return UIStep { action, target, std::move(role), index };
}

} // namespace

TEST(UISteps, parsingRefusesWithTheFirstFault)
{
    // One character over the limit, since a target of 300 is accepted.
    const QString longTarget(301, u'x');
    // The list holds the eight control actions and wait, which is a step but not a UIAction.
    const QString unknown = u"Step 1: unknown action “Press”. Use one of: press, type, focus, select, scroll_into_view, increment, decrement, show_menu, wait."_s;
    const QString needsTarget = u"Step 1 needs a “target”: the control's title or label as it reads on screen."_s;
    // One message serves both ends of the range: 0 and -1 are refused with it, and so is 51.
    const QString index = u"Step 1: “index” counts from 1."_s;
    const QString wait = u"Step 1: wait needs “seconds” from 0.1 to 5."_s;
    const QString type = u"Step 1: type needs “text” (at most 2000 characters)."_s;
    const auto with = [](std::initializer_list<std::pair<QString, JSONValue>> pairs) { return one(JSONValue::object(pairs)); };
    // The rows also pin the order of checks. The number of steps comes first: 26 entries that are
    // mere numbers are refused for being too many, not for being no objects. Within a step the
    // action is judged before the target, so poke without a target is reported as an unknown
    // action.
    struct Case {
        const char* name;
        // An index of 1e300 fits no integer and must be refused like other values out of range,
        // not converted. An index given as text is ignored and the step accepted, because an index
        // is optional. Seconds given as text are refused, because a wait cannot do without them.
        JSONArray steps;
        // The word accepted stands for no refusal. Otherwise the message names the step by its
        // position from 1, as the row with two steps shows.
        QString refusal;
    } cases[] = {
        { "no steps", {}, u"“steps” needs at least one step."_s },
        { "26 steps", JSONArray(26, JSONValue(42)), u"At most 25 steps in one session. Split the task into smaller sessions."_s },
        { "25 steps", JSONArray(25, press(u"OK"_s)), u"accepted"_s },
        { "an action of blanks", with({ { u"action"_s, u" \t"_s } }), u"Step 1 needs an “action”."_s },
        { "an action as a number", with({ { u"action"_s, 3 }, { u"target"_s, u"OK"_s } }), u"Step 1 needs an “action”."_s },
        { "not an object", one(u"press"_s), u"Step 1 needs an “action”."_s },
        { "a capital letter", with({ { u"action"_s, u"Press"_s } }), unknown },
        { "press with blanks", with({ { u"action"_s, u" press "_s }, { u"target"_s, u"OK"_s } }), u"accepted"_s },
        { "a target of blanks and line breaks", with({ { u"action"_s, u"press"_s }, { u"target"_s, u" \n "_s } }), needsTarget },
        { "a target of 300", one(press(QString(300, u'x'))), u"accepted"_s },
        { "a target of 301", one(press(longTarget)), needsTarget },
        { "index 0", with({ { u"action"_s, u"press"_s }, { u"target"_s, u"OK"_s }, { u"index"_s, 0 } }), index },
        { "index -1", with({ { u"action"_s, u"press"_s }, { u"target"_s, u"OK"_s }, { u"index"_s, -1 } }), index },
        { "index 51", with({ { u"action"_s, u"press"_s }, { u"target"_s, u"OK"_s }, { u"index"_s, 51 } }), index },
        { "an index too large for an integer", with({ { u"action"_s, u"press"_s }, { u"target"_s, u"OK"_s }, { u"index"_s, 1e300 } }), index },
        { "an index as text", with({ { u"action"_s, u"press"_s }, { u"target"_s, u"OK"_s }, { u"index"_s, u"0"_s } }), u"accepted"_s },
        { "a wait of 0.1", with({ { u"action"_s, u"wait"_s }, { u"seconds"_s, 0.1 } }), u"accepted"_s },
        { "a wait of 5", with({ { u"action"_s, u"wait"_s }, { u"seconds"_s, 5 } }), u"accepted"_s },
        { "a wait of 0.09", with({ { u"action"_s, u"wait"_s }, { u"seconds"_s, 0.09 } }), wait },
        { "a wait of 5.01", with({ { u"action"_s, u"wait"_s }, { u"seconds"_s, 5.01 } }), wait },
        { "a wait without seconds", with({ { u"action"_s, u"wait"_s } }), wait },
        { "seconds as text", with({ { u"action"_s, u"wait"_s }, { u"seconds"_s, u"1"_s } }), wait },
        { "type of 2000", with({ { u"action"_s, u"type"_s }, { u"target"_s, u"To"_s }, { u"text"_s, QString(2000, u'a') } }), u"accepted"_s },
        { "type of 2001", with({ { u"action"_s, u"type"_s }, { u"target"_s, u"To"_s }, { u"text"_s, QString(2001, u'a') } }), type },
        { "type without text", with({ { u"action"_s, u"type"_s }, { u"target"_s, u"To"_s } }), type },
        { "an unknown action before the target", with({ { u"action"_s, u"poke"_s } }),
            u"Step 1: unknown action “poke”. Use one of: press, type, focus, select, scroll_into_view, increment, decrement, show_menu, wait."_s },
        { "the second of two", JSONArray { press(u"OK"_s), JSONValue::object({ { u"action"_s, u"press"_s } }) },
            u"Step 2 needs a “target”: the control's title or label as it reads on screen."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf(c.steps), c.refusal) << c.name;
}

TEST(UISteps, parsingKeepsOnlyWhatEachActionUses)
{
    // An index of 99 on a wait is dropped, not refused, since the range is checked only where an
    // index is used. For the press, 1.9 is cut down to 1 and the unused text is dropped.
    const std::vector<UIStep> steps = UISteps::parse(JSONArray {
        JSONValue::object({ { u"action"_s, u"wait"_s }, { u"seconds"_s, 0.5 }, { u"target"_s, u"OK"_s }, { u"index"_s, 99 } }),
        JSONValue::object({ { u"action"_s, u"press"_s }, { u"target"_s, u" Send\n"_s }, { u"text"_s, u"hi"_s }, { u"index"_s, 1.9 },
            { u"role"_s, u"  "_s } }),
        JSONValue::object({ { u"action"_s, u"type"_s }, { u"target"_s, u"To"_s }, { u"text"_s, u"  a@b.c "_s }, { u"role"_s, u" text field\n"_s } }),
    });
    // Trimming differs by field. The target loses blanks and line breaks, the role loses only
    // blanks and so keeps its final line break, and the text to type is kept exactly, blanks
    // included. A role of blanks becomes an empty string, not an absent one.
    EXPECT_EQ(steps, (std::vector<UIStep> {
                         { u"wait"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.5 },
                         { u"press"_s, u"Send"_s, u""_s, 1 },
                         { u"type"_s, u"To"_s, u"text field\n"_s, std::nullopt, u"  a@b.c "_s },
                     }));
    // The steps must also survive being written and read back, which includes keeping the empty
    // role apart from a missing one.
    for (const UIStep& parsed : steps)
        EXPECT_EQ(UIStep::fromJSON(parsed.toJSON()), parsed);
}

TEST(UISteps, describesThePlan)
{
    // This has 83 characters, and the plan shows the first 80 without any mark that something was
    // cut, so bcd is missing from the expected line.
    const QString longTarget = QString(80, u'a') + u"bcd"_s;
    // The braced steps are filled by position: action, target, role, index, text, seconds. They
    // bypass parse, which is how describe can be given steps that parse would refuse, such as a
    // wait without seconds.
    struct Case {
        UIStep step;
        // The warning depends on both the words and the action: pressing Send now or selecting
        // Delete row gets it, moving focus to Send does not. A number is shown from #2 on, so an
        // index of 1 adds nothing. An unknown action appears as it was written, and missing
        // seconds appear as a question mark.
        QString line;
    } cases[] = {
        { step(u"press"_s, u"OK"_s), u"1. Press “OK”"_s },
        { { u"type"_s, u"Subject"_s, u"text field"_s, std::nullopt, u"Lunch"_s }, u"1. Type in “Subject” (text field), replacing what it holds: “Lunch”"_s },
        { { u"wait"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.5 }, u"1. Wait 0.5 s"_s },
        { { u"wait"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2 }, u"1. Wait 2 s"_s },
        { { u"wait"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1.25 }, u"1. Wait 1.25 s"_s },
        { { u"wait"_s }, u"1. Wait ? s"_s },
        { step(u"press"_s, u"Send now"_s, u"button"_s, 2), u"1. Press “Send now” (button) #2  \u26A0\uFE0E sends, deletes, buys or unlocks"_s },
        { step(u"select"_s, u"Delete row"_s, std::nullopt, 1), u"1. Select “Delete row”  \u26A0\uFE0E sends, deletes, buys or unlocks"_s },
        { step(u"focus"_s, u"Send"_s, u""_s), u"1. Move focus to “Send” ()"_s },
        { step(u"scroll_into_view"_s, u"Footer"_s), u"1. Scroll to “Footer”"_s },
        { step(u"increment"_s, u"Size"_s), u"1. Increase “Size”"_s },
        { step(u"decrement"_s, u"Size"_s), u"1. Decrease “Size”"_s },
        { step(u"show_menu"_s, u"Font"_s), u"1. Open the menu of “Font”"_s },
        { step(u"poke"_s, longTarget), u"1. poke “"_s + QString(80, u'a') + u"”"_s },
        { { u"type"_s, u"To"_s }, u"1. Type in “To”, replacing what it holds: “”"_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UISteps::describe({ c.step }), QStringList { c.line });
    // Lines are numbered by their place in the list, so the third step's line begins with 3.
    EXPECT_EQ(UISteps::describe({ step(u"press"_s, u"A"_s), step(u"press"_s, u"B"_s), step(u"type"_s, u"C"_s) }).last().left(3), u"3. "_s);
}

TEST(UISteps, rolesInTheirAccessibilityForm)
{
    // Blanks, underscores and hyphens separate words; each word gets a capital and the rest of it
    // small letters, then AX goes in front. So pop-up button becomes AXPopUpButton, while checkBox
    // is one word and becomes AXCheckbox. A role already written as AXCheckBox stays as it is.
    for (const auto& [written, role] : std::initializer_list<std::pair<QString, QString>> {
             { u"button"_s, u"AXButton"_s }, { u"text field"_s, u"AXTextField"_s }, { u"text_field"_s, u"AXTextField"_s },
             { u"pop-up button"_s, u"AXPopUpButton"_s }, { u"AXCheckBox"_s, u"AXCheckBox"_s }, { u"checkBox"_s, u"AXCheckbox"_s },
             { u""_s, u"AX"_s } })
        EXPECT_EQ(UISteps::axRole(written), role) << written.toStdString();
}

TEST(UISteps, matchesNarrowlyAndRefusesRatherThanGuess)
{
    // The word send is the whole title of the first node and part of the second, sen is part of
    // both, and later is part of the second only.
    const std::vector<UINodeInfo> sends { node(u"AXButton"_s, u"Send"_s), node(u"AXButton"_s, u"Send Later"_s) };
    // Three controls that read the same, so only an index can reach the second or third.
    const std::vector<UINodeInfo> oks { node(u"AXButton"_s, u"OK"_s), node(u"AXButton"_s, u"OK"_s), node(u"AXButton"_s, u"OK"_s) };
    UINodeInfo password = node(u"AXTextField"_s, u"Password"_s, {});
    UINodeInfo labelled = node(u"AXCheckBox"_s, std::nullopt);
    // This node has no title, so it can be found only by its label, whose line break must not
    // stand in the way.
    labelled.label = u"Remember me\n"_s;
    // The order matters, because the results name positions: 1 is the password field, 2 a disabled
    // Next, 3 an enabled Next, 4 the labelled checkbox and 5 a Next that offers no actions.
    const std::vector<UINodeInfo> mixed { password, node(u"AXButton"_s, u"Next"_s, { u"AXPress"_s }, false),
        node(u"AXButton"_s, u"Next"_s), labelled, node(u"AXStaticText"_s, u"Next"_s, {}) };
    const QString several = u"More than one control reads like “sen”. Give its exact words, a “role”, or an “index”."_s;
    // Exact matches in any letter case are tried before partial ones. Equal exact matches may be
    // told apart by index, and without one the first is taken. Several partial matches are refused
    // even with an index, because they read differently and a number would be a guess.
    struct Case {
        const char* name;
        UIStep step;
        // A reference, so the node lists above must outlive the table; they do, as locals of the
        // same test.
        const std::vector<UINodeInfo>& nodes;
        // Nodes that are secret, disabled or unable to do the action drop out before the words
        // count. That is why pressing Next gives node 3 without any complaint about several. An
        // index beyond what is left is refused with the count: three OK buttons have no number 4.
        QString result;
    } cases[] = {
        { "an exact match beats a partial one", step(u"press"_s, u"send"_s), sends, u"node 1"_s },
        { "several partial matches", step(u"press"_s, u"sen"_s), sends, several },
        { "several partial matches with an index", step(u"press"_s, u"sen"_s, std::nullopt, 1), sends, several },
        { "one partial match", step(u"press"_s, u"later"_s), sends, u"node 2"_s },
        { "one partial match, number 2", step(u"press"_s, u"later"_s, std::nullopt, 2), sends,
            u"Only 1 control(s) read “later”, so there is no number 2."_s },
        { "the first of equals", step(u"press"_s, u"ok"_s), oks, u"node 1"_s },
        { "the third of equals", step(u"press"_s, u"ok"_s, std::nullopt, 3), oks, u"node 3"_s },
        { "past the equals", step(u"press"_s, u"ok"_s, std::nullopt, 4), oks, u"Only 3 control(s) read “ok”, so there is no number 4."_s },
        { "never a password field", step(u"type"_s, u"Password"_s), mixed,
            u"No control that can type reads “Password” in the window now."_s },
        { "not a disabled one", step(u"press"_s, u"Next"_s), mixed, u"node 3"_s },
        { "by role", step(u"press"_s, u"next"_s, u"button"_s), mixed, u"node 3"_s },
        { "a role that loses its capitals", step(u"press"_s, u"remember me"_s, u"checkBox"_s), mixed,
            u"No control that can press reads “remember me” (AXCheckbox) in the window now."_s },
        { "a label with a line break", step(u"press"_s, u"REMEMBER ME"_s), mixed, u"node 4"_s },
        { "only what can do the action", step(u"scroll_into_view"_s, u"Next"_s, u"link"_s), mixed,
            u"No control that can scroll into view reads “Next” (AXLink) in the window now."_s },
        { "a wait", UIStep { u"wait"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1 }, mixed, u"That step has nothing to find."_s },
        { "an unknown action", step(u"poke"_s, u"Next"_s), mixed, u"That step has nothing to find."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matched(c.step, c.nodes), c.result) << c.name;
}
