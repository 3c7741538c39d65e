/*
 * Takes the agent's JSON steps to checked UIStep values, then to plan lines, and later to the one
 * control a step means. parse must come first: it trims, bounds and refuses input, and match
 * relies on what it leaves, such as a target that is not empty. describe works from the steps
 * alone, whereas match compares a step with the nodes it is given, so the same step can resolve
 * differently or fail as the window changes. The JSON conversions carry steps and results across
 * and make none of parse's checks.
 */
#include "MacKit/AppControl/UISteps.h"

#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/AppControl/UIGuard.h"
#include "MacKit/AppControl/UIReading.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

UIStep UIStep::fromJSON(const JSONValue& value)
{
    // The values fill the struct by position, so their order must follow the member declarations;
    // target, role and text share a type, and a swap among them would still compile.
    const JSONRecord record(value);
    return {
        record.required<QString>(u"action"_s),
        record.optional<QString>(u"target"_s),
        record.optional<QString>(u"role"_s),
        record.optional<int>(u"index"_s),
        record.optional<QString>(u"text"_s),
        record.optional<double>(u"seconds"_s),
    };
}

JSONValue UIStep::toJSON() const
{
    JSONObject object { { u"action"_s, action } };
    insertIfPresent(object, u"target"_s, target);
    insertIfPresent(object, u"role"_s, role);
    insertIfPresent(object, u"index"_s, index);
    insertIfPresent(object, u"text"_s, text);
    insertIfPresent(object, u"seconds"_s, seconds);
    return object;
}

UIStepsResult::Done UIStepsResult::Done::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<int>(u"step"_s), record.required<QString>(u"action"_s), record.optional<QString>(u"target"_s) };
}

JSONValue UIStepsResult::Done::toJSON() const
{
    JSONObject object { { u"step"_s, step }, { u"action"_s, action } };
    insertIfPresent(object, u"target"_s, target);
    return object;
}

UIStepsResult UIStepsResult::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // Filled by position like UIStep: total and completed are both int, as are the two wait counts
    // at the end.
    return {
        record.required<QString>(u"app"_s),
        record.required<int>(u"total"_s),
        record.required<int>(u"completed"_s),
        record.required<std::vector<Done>>(u"steps"_s),
        record.optional<QString>(u"stopped"_s),
        record.required<QString>(u"note"_s),
        record.required<int>(u"sheetWaits"_s),
        record.required<int>(u"personWaits"_s),
    };
}

JSONValue UIStepsResult::toJSON() const
{
    JSONObject object { { u"app"_s, app }, { u"total"_s, total }, { u"completed"_s, completed },
        { u"steps"_s, encodeJSON(steps) }, { u"note"_s, note }, { u"sheetWaits"_s, sheetWaits },
        { u"personWaits"_s, personWaits } };
    insertIfPresent(object, u"stopped"_s, stopped);
    return object;
}

namespace UISteps {

namespace {

std::optional<QString> textAt(const JSONObject& object, const QString& key)
{
    const auto found = object.find(key);
    return found == object.end() ? std::nullopt : found->second.stringValue();
}

std::optional<double> numberAt(const JSONObject& object, const QString& key)
{
    const auto found = object.find(key);
    return found == object.end() ? std::nullopt : found->second.doubleValue();
}

UIStep parseOne(const JSONValue& value, int n)
{
    const QString step = u"Step "_s + QString::number(n);
    // A step that is not a JSON object is treated as an empty one, so it fails below for its
    // missing action.
    static const JSONObject none;
    const JSONObject& object = value.object() ? *value.object() : none;

    UIStep parsed;
    const std::optional<QString> action = textAt(object, u"action"_s);
    parsed.action = UIGuard::trimBlanks(action.value_or(QString()));
    if (parsed.action.isEmpty())
        throw ActionError(step + u" needs an “action”."_s);
    if (const auto target = textAt(object, u"target"_s))
        parsed.target = target->trimmed();
    if (const auto role = textAt(object, u"role"_s))
        parsed.role = UIGuard::trimBlanks(*role);
    // A fraction is cut toward zero; a number no integer holds is outside any range.
    std::optional<double> index = numberAt(object, u"index"_s);
    if (index)
        index = std::trunc(*index);
    parsed.text = textAt(object, u"text"_s);
    parsed.seconds = numberAt(object, u"seconds"_s);

    if (parsed.isWait()) {
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!parsed.seconds || !(*parsed.seconds >= 0.1 && *parsed.seconds <= maxWait))
            throw ActionError(step + u": wait needs “seconds” from 0.1 to 5."_s);
        // A wait keeps only its action and seconds; a target, role, index or text sent with it is
        // dropped.
        return UIStep { parsed.action, std::nullopt, std::nullopt, std::nullopt, std::nullopt, parsed.seconds };
    }
    parsed.seconds.reset();
    const auto uiAction = fromWire<UIAction>(parsed.action);
    if (!uiAction) {
        // A wait is handled above and is not a UIAction, so its name is added to the list by hand.
        QStringList names;
        for (const UIAction known : allUIActions())
            names.append(toWire(known));
        names.append(u"wait"_s);
        throw ActionError(step + u": unknown action “"_s + quotedInput(parsed.action) + u"”. Use one of: "_s + names.join(u", "_s) + u"."_s);
    }
    if (!parsed.target || parsed.target->isEmpty() || PerceivedText::count(*parsed.target) > 300)
        throw ActionError(step + u" needs a “target”: the control's title or label as it reads on screen."_s);
    if (index) {
        // The range is tested on the double, before the cast, because converting a double that int
        // cannot hold is undefined. 2.9 has become 2 by now and passes, while 0.9 has become 0 and
        // is refused.
        if (!(*index >= 1 && *index <= 50))
            throw ActionError(step + u": “index” counts from 1."_s);
        parsed.index = int(*index);
    }
    if (*uiAction == UIAction::type) {
        if (!parsed.text || PerceivedText::count(*parsed.text) > maxText)
            throw ActionError(step + u": type needs “text” (at most 2000 characters)."_s);
    } else {
        parsed.text.reset();
    }
    return parsed;
}

QString label(const UIStep& step)
{
    QString text = u"“"_s + PerceivedText::prefix(step.target.value_or(QString()), 80) + u"”"_s;
    if (step.role)
        text += u" ("_s + *step.role + u")"_s;
    // The first control is the default, so an index of 1 reads the same in the plan as no index.
    if (step.index && *step.index >= 2)
        text += u" #"_s + QString::number(*step.index);
    return text;
}

QString warning(const UIStep& step)
{
    return UIGuard::isConsequential({ step.target }) ? u"  \u26A0\uFE0E sends, deletes, buys or unlocks"_s : QString();
}

QString phrase(const UIStep& step)
{
    const auto action = fromWire<UIAction>(step.action);
    // Taken only by a step that did not come from parse, which has already refused unknown
    // actions.
    if (!action)
        return step.action + u' ' + label(step);
    switch (*action) {
    case UIAction::press:
        return u"Press "_s + label(step) + warning(step);
    case UIAction::type:
        // The plan line shows at most 200 of the up to 2000 characters; the step itself keeps the
        // full text.
        return u"Type in "_s + label(step) + u", replacing what it holds: “"_s
            + PerceivedText::prefix(step.text.value_or(QString()), 200) + u"”"_s;
    case UIAction::focus:
        return u"Move focus to "_s + label(step);
    case UIAction::select:
        return u"Select "_s + label(step) + warning(step);
    case UIAction::scrollIntoView:
        return u"Scroll to "_s + label(step);
    case UIAction::increment:
        return u"Increase "_s + label(step);
    case UIAction::decrement:
        return u"Decrease "_s + label(step);
    case UIAction::showMenu:
        return u"Open the menu of "_s + label(step);
    }
    return {};
}

} // namespace

std::vector<UIStep> parse(const JSONArray& objects)
{
    if (objects.empty())
        throw ActionError(u"“steps” needs at least one step."_s);
    if (objects.size() > std::size_t(maxSteps))
        throw ActionError(u"At most 25 steps in one session. Split the task into smaller sessions."_s);
    std::vector<UIStep> steps;
    // Steps are numbered from 1 in messages, and the first bad one throws, so no partial list is
    // returned.
    for (std::size_t i = 0; i < objects.size(); ++i)
        steps.push_back(parseOne(objects[i], int(i + 1)));
    return steps;
}

QStringList describe(const std::vector<UIStep>& steps)
{
    QStringList lines;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const UIStep& step = steps[i];
        const QString number = QString::number(i + 1) + u'.';
        // The %g format drops trailing zeros, so 2.0 reads “2” and 0.5 reads “0.5”.
        if (step.isWait())
            lines.append(number + u" Wait "_s + (step.seconds ? QString::asprintf("%g", *step.seconds) : u"?"_s) + u" s"_s);
        else
            lines.append(number + u' ' + phrase(step));
    }
    return lines;
}

QString axRole(const QString& role)
{
    if (role.startsWith(u"AX"))
        return role;
    QString joined = u"AX"_s;
    // Each word gets a capital and the rest lower case: “pop-up button” splits into pop, up and
    // button and becomes AXPopUpButton. Empty parts from doubled separators are skipped.
    for (const QString& word : role.split(QRegularExpression(u"[ _-]"_s), Qt::SkipEmptyParts))
        joined += word.left(1).toUpper() + word.mid(1).toLower();
    return joined;
}

UINodeInfo match(const UIStep& step, const std::vector<UINodeInfo>& nodes)
{
    const auto action = fromWire<UIAction>(step.action);
    if (!step.target || !action)
        throw ActionError(u"That step has nothing to find."_s);
    const QString& target = *step.target;
    const QString needle = target.toLower();
    const std::optional<QString> wantedRole = step.role ? std::optional(axRole(*step.role)) : std::nullopt;
    const QString wire = toWire(*action);

    std::vector<const UINodeInfo*> exact;
    std::vector<const UINodeInfo*> partial;
    for (const UINodeInfo& node : nodes) {
        const bool secure = UIGuard::isSecure(node.role, node.subrole);
        // Controls that can't take this action are left out before their words are compared, so
        // they neither make a match ambiguous nor count toward the index. With a disabled “Save”
        // ahead of an enabled one, the enabled one is number 1.
        if (secure || UIReading::isSecretInput(node) || !node.enabled || (wantedRole && node.role != *wantedRole)
            || !UIReading::offeredActions(node.actions, node.role, secure).contains(wire))
            continue;
        bool isExact = false;
        bool isPartial = false;
        for (const auto& text : { node.title, node.label }) {
            const QString words = text.value_or(QString()).trimmed().toLower();
            if (words.isEmpty())
                continue;
            // Both sides are lower case and trimmed, the target by parse. An exact hit in either
            // the title or the label outranks a partial one in the other.
            isExact = isExact || words == needle;
            isPartial = isPartial || words.contains(needle);
        }
        if (isExact)
            exact.push_back(&node);
        else if (isPartial)
            partial.push_back(&node);
    }

    std::vector<const UINodeInfo*> list = exact;
    // Exact matches shut out partial ones: for “save”, a “Save” button wins over “Save As”.
    // Without an exact match a single partial one is accepted, but two or more are refused.
    if (list.empty()) {
        if (partial.size() > 1)
            throw ActionError(u"More than one control reads like “"_s + quotedInput(target) + u"”. Give its exact words, a “role”, or an “index”."_s);
        list = partial;
    }
    // No index means the first match in walk order. With two matches, index 3 gets the “Only 2”
    // sentence; the other message is for an empty list.
    const int n = step.index.value_or(1);
    if (n > int(list.size()) || n < 1) {
        if (!list.empty()) {
            throw ActionError(u"Only "_s + QString::number(list.size()) + u" control(s) read “"_s + quotedInput(target)
                + u"”, so there is no number "_s + QString::number(n) + u"."_s);
        }
        const QString rolePart = wantedRole ? u" ("_s + *wantedRole + u")"_s : QString();
        throw ActionError(u"No control that can "_s + QString(wire).replace(u'_', u' ') + u" reads “"_s + quotedInput(target) + u"”"_s
            + rolePart + u" in the window now."_s);
    }
    // Returned by value, so the result does not depend on the caller's nodes staying alive.
    return *list[std::size_t(n - 1)];
}

} // namespace UISteps

} // namespace tandrel
