/*
 * Converts the app-control records to and from JSON and holds the wire names of the actions. Each
 * `toJSON` writes the required fields directly and passes optional ones through `insertIfPresent`;
 * the matching `fromJSON` reads the same keys back through a JSONRecord. A key therefore appears
 * in two places that must change together. Nested windows and elements go through their own
 * records' conversions.
 */
#include "MacKit/AppControl/UIRecords.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// These strings are the protocol's spelling and differ from the enumerators where those have
// several words, as in `scroll_into_view`. A new action needs a row here and an entry in
// `allUIActions`.
constexpr WireName<UIAction> actionNames[] {
    { UIAction::press, u"press" },
    { UIAction::type, u"type" },
    { UIAction::focus, u"focus" },
    { UIAction::select, u"select" },
    { UIAction::scrollIntoView, u"scroll_into_view" },
    { UIAction::increment, u"increment" },
    { UIAction::decrement, u"decrement" },
    { UIAction::showMenu, u"show_menu" },
};

} // namespace

// The parameter is unnamed because only its type matters: it selects this overload among those for
// other enums. The span stays valid because the table has static storage.
std::span<const WireName<UIAction>> wireNames(UIAction)
{
    return actionNames;
}

const std::array<UIAction, 8>& allUIActions()
{
    // The size is fixed by hand. Raising it without adding an entry would still compile and fill
    // the spare slot with the zero enumerator, `press`.
    static const std::array<UIAction, 8> all { UIAction::press, UIAction::type, UIAction::focus, UIAction::select,
        UIAction::scrollIntoView, UIAction::increment, UIAction::decrement, UIAction::showMenu };
    return all;
}

UIWindowInfo UIWindowInfo::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // The values are matched to the members by position, so they must follow the declaration order
    // in the struct. `main` and `focused` have the same type, and swapping them would compile
    // unnoticed.
    return {
        record.required<int>(u"index"_s),
        record.optional<QString>(u"title"_s),
        record.optional<bool>(u"main"_s),
        record.optional<bool>(u"focused"_s),
    };
}

JSONValue UIWindowInfo::toJSON() const
{
    JSONObject object { { u"index"_s, index } };
    insertIfPresent(object, u"title"_s, title);
    insertIfPresent(object, u"main"_s, main);
    insertIfPresent(object, u"focused"_s, focused);
    return object;
}

UIElement UIElement::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // Assigning by name keeps the many optional strings from being mixed up, which a positional
    // list would allow.
    UIElement element;
    element.ref = record.required<QString>(u"ref"_s);
    element.depth = record.required<int>(u"depth"_s);
    element.role = record.required<QString>(u"role"_s);
    element.subrole = record.optional<QString>(u"subrole"_s);
    element.title = record.optional<QString>(u"title"_s);
    element.label = record.optional<QString>(u"label"_s);
    element.value = record.optional<QString>(u"value"_s);
    // The flags are taken as sent: the convention that `enabled` is false or absent is kept by
    // whoever fills the element, not enforced here.
    element.enabled = record.optional<bool>(u"enabled"_s);
    element.focused = record.optional<bool>(u"focused"_s);
    element.secure = record.optional<bool>(u"secure"_s);
    element.actions = record.optional<QStringList>(u"actions"_s);
    element.valueDescription = record.optional<QString>(u"valueDescription"_s);
    element.minValue = record.optional<QString>(u"minValue"_s);
    element.maxValue = record.optional<QString>(u"maxValue"_s);
    element.choices = record.optional<QStringList>(u"choices"_s);
    return element;
}

JSONValue UIElement::toJSON() const
{
    // These three keys are written for every element, even at depth 0 or with an empty string; the
    // others are left out when absent.
    JSONObject object { { u"ref"_s, ref }, { u"depth"_s, depth }, { u"role"_s, role } };
    insertIfPresent(object, u"subrole"_s, subrole);
    insertIfPresent(object, u"title"_s, title);
    insertIfPresent(object, u"label"_s, label);
    insertIfPresent(object, u"value"_s, value);
    insertIfPresent(object, u"enabled"_s, enabled);
    insertIfPresent(object, u"focused"_s, focused);
    insertIfPresent(object, u"secure"_s, secure);
    insertIfPresent(object, u"actions"_s, actions);
    insertIfPresent(object, u"valueDescription"_s, valueDescription);
    insertIfPresent(object, u"minValue"_s, minValue);
    insertIfPresent(object, u"maxValue"_s, maxValue);
    insertIfPresent(object, u"choices"_s, choices);
    return object;
}

UISnapshot UISnapshot::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // Positional again: `elements` stands between two optional members as in the struct, whatever
    // order the keys have in the JSON.
    return {
        record.required<QString>(u"snapshot"_s),
        record.required<QString>(u"app"_s),
        record.optional<QString>(u"bundleId"_s),
        record.optional<QString>(u"window"_s),
        record.optional<std::vector<UIWindowInfo>>(u"windows"_s),
        record.required<std::vector<UIElement>>(u"elements"_s),
        record.optional<bool>(u"truncated"_s),
        record.required<QString>(u"note"_s),
    };
}

JSONValue UISnapshot::toJSON() const
{
    // `elements` is written even when the list is empty, so a reader can rely on the key.
    // `windows` is optional and is left out when absent, which differs from an empty list.
    JSONObject object { { u"snapshot"_s, snapshot }, { u"app"_s, app }, { u"elements"_s, encodeJSON(elements) },
        { u"note"_s, note } };
    insertIfPresent(object, u"bundleId"_s, bundleId);
    insertIfPresent(object, u"window"_s, window);
    insertIfPresent(object, u"windows"_s, windows);
    insertIfPresent(object, u"truncated"_s, truncated);
    return object;
}

UIScreenshot UIScreenshot::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // Width and height are neighbouring ints, as image and MIME type are neighbouring strings; a
    // swapped pair would compile and give wrong records.
    return {
        record.required<QString>(u"image"_s),
        record.required<QString>(u"mimeType"_s),
        record.required<int>(u"width"_s),
        record.required<int>(u"height"_s),
        record.required<QString>(u"app"_s),
        record.optional<QString>(u"window"_s),
    };
}

JSONValue UIScreenshot::toJSON() const
{
    JSONObject object { { u"image"_s, image }, { u"mimeType"_s, mimeType }, { u"width"_s, width },
        { u"height"_s, height }, { u"app"_s, app } };
    insertIfPresent(object, u"window"_s, window);
    return object;
}

UIActResult UIActResult::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return {
        record.required<bool>(u"done"_s),
        record.required<QString>(u"ref"_s),
        record.required<QString>(u"action"_s),
        record.required<QString>(u"note"_s),
    };
}

JSONValue UIActResult::toJSON() const
{
    // All four fields are required on reading, so all are written, including `done` when it is
    // true, its default.
    return JSONObject { { u"done"_s, done }, { u"ref"_s, ref }, { u"action"_s, action }, { u"note"_s, note } };
}

} // namespace tandrel
