/*
 * Checks the JSON form of the records that describe windows, elements, snapshots and screenshots.
 * Records are written with toJSON and read back with fromJSON, and the two must agree so that a
 * round trip gives an equal record. The main rule is that an absent optional field leaves its key
 * out instead of writing null, while an empty list that is present stays.
 */
#include "MacKit/AppControl/UIRecords.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The value must be a JSON object, because the result of object() is dereferenced unchecked. Names
// come in the object's own order, which the expected lists below spell out alphabetically.
QStringList keys(const JSONValue& value)
{
    QStringList names;
    for (const auto& [key, member] : *value.object())
        names.append(key);
    return names;
}

} // namespace

TEST(UIRecords, actionsParseOnlyTheirExactWireNames)
{
    // Matching is exact: neither the capitalised word nor the C++ spelling scrollIntoView is
    // accepted, and empty text gives nullopt.
    struct Case {
        const char16_t* text;
        std::optional<UIAction> action;
    } cases[] = {
        { u"press", UIAction::press },
        { u"scroll_into_view", UIAction::scrollIntoView },
        { u"show_menu", UIAction::showMenu },
        { u"Press", std::nullopt },
        { u"scrollIntoView", std::nullopt },
        { u"", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromWire<UIAction>(QString::fromUtf16(c.text)), c.action) << QString::fromUtf16(c.text).toStdString();
    QStringList all;
    for (const UIAction action : allUIActions())
        all.append(toWire(action));
    // This pins the order as well as the names. The extra parentheses keep the commas inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(all, (QStringList { u"press"_s, u"type"_s, u"focus"_s, u"select"_s, u"scroll_into_view"_s, u"increment"_s,
                       u"decrement"_s, u"show_menu"_s }));
}

TEST(UIRecords, absentFieldsLeaveTheirKeysOut)
{
    // The depth is 0 and still written, so zero does not count as absent.
    EXPECT_EQ(keys(UIElement { u"e1"_s, 0, u"AXButton"_s }.toJSON()), (QStringList { u"depth"_s, u"ref"_s, u"role"_s }));

    UISnapshot bare { u"s0123456789ab"_s, u"Notes"_s };
    bare.note = u"n"_s;
    EXPECT_EQ(keys(bare.toJSON()), (QStringList { u"app"_s, u"elements"_s, u"note"_s, u"snapshot"_s }));
    EXPECT_EQ(*bare.toJSON()[u"elements"_s], JSONValue(JSONArray {})) << "written even when empty";

    UIElement emptyChoices { u"e2"_s, 1, u"AXPopUpButton"_s };
    // A list that is set but empty differs from no list: the key stays, with an empty array.
    emptyChoices.choices = QStringList {};
    EXPECT_EQ(*emptyChoices.toJSON()[u"choices"_s], JSONValue(JSONArray {}));

    // The fields are filled by position, so reordering the members of UIElement would change what
    // this means.
    UIElement full { u"e3"_s, 2, u"AXTextField"_s, u"AXSearchField"_s, u"T"_s, u"L"_s, u"V"_s, false, true, true,
        QStringList { u"type"_s }, u"VD"_s, u"0"_s, u"9"_s, QStringList { u"a"_s } };
    EXPECT_EQ(UIElement::fromJSON(full.toJSON()), full);
    // Each window leaves out a different flag, so the round trip also covers absent fields inside
    // a nested list.
    UISnapshot snapshot { u"s1"_s, u"Notes"_s, u"com.example.Notes"_s, u"Main"_s,
        std::vector<UIWindowInfo> { { 1, u"Main"_s, true, std::nullopt }, { 2, std::nullopt, std::nullopt, true } },
        { full }, true, u"n"_s };
    EXPECT_EQ(UISnapshot::fromJSON(snapshot.toJSON()), snapshot);
    EXPECT_EQ(keys(UIWindowInfo { 2 }.toJSON()), QStringList { u"index"_s });
}

TEST(UIRecords, decodingNeedsTheRequiredKeysOnly)
{
    const JSONValue act = JSONValue::object({ { u"done"_s, true }, { u"ref"_s, u"e1"_s }, { u"action"_s, u"press"_s } });
    // These three keys are not enough for a UIActResult, so decoding throws instead of filling the
    // gap with a default.
    EXPECT_THROW(UIActResult::fromJSON(act), DecodingError);
    const JSONValue shot = JSONValue::object({ { u"image"_s, u"AA=="_s }, { u"mimeType"_s, u"image/jpeg"_s },
        { u"width"_s, 2 }, { u"height"_s, 1 }, { u"app"_s, u"Notes"_s } });
    const UIScreenshot screenshot = UIScreenshot::fromJSON(shot);
    EXPECT_EQ(screenshot.window, std::nullopt);
    // The missing window must not come back as a null member, or the two objects would differ.
    EXPECT_EQ(screenshot.toJSON(), shot);
}
