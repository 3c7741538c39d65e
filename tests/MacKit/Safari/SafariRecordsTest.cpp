#include "MacKit/Safari/SafariRecords.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

QString keysOf(const JSONValue& value)
{
    QStringList keys;
    for (const auto& [key, member] : *value.object())
        keys << key;
    return keys.join(u',');
}

TEST(SafariRecordsTest, TabLeavesOutWhatSafariDidNotReport)
{
    EXPECT_EQ(keysOf(SafariTab { 7, 1, true, std::nullopt, u"Title"_s }.toJSON()), u"current,tab,title,window"_s);
    EXPECT_EQ(keysOf(SafariTab { 7, 1, true }.toJSON()), u"current,tab,window"_s);
    const SafariTab full { 7, 2, false, u"https://a.example/"_s, u"A"_s };
    EXPECT_EQ(SafariTab::fromJSON(full.toJSON()), full);
}

TEST(SafariRecordsTest, ElementNeedsKindTagAndLabelOnly)
{
    const SafariElement minimal = SafariElement::fromJSON(JSONValue::parse(uR"({"kind":"button","tag":"div","label":""})"_s));
    EXPECT_EQ(minimal, (SafariElement { .kind = u"button"_s, .tag = u"div"_s, .label = u""_s }));
    EXPECT_THROW(SafariElement::fromJSON(JSONValue::parse(uR"({"kind":"button","tag":"div"})"_s)), DecodingError);
    EXPECT_THROW(SafariElement::fromJSON(JSONValue::parse(uR"({"kind":"button","tag":"div","label":3})"_s)), DecodingError);
}

TEST(SafariRecordsTest, NullAndAbsentCheckedAreAlikeWhileFalseStays)
{
    const auto element = [](const QString& checked) {
        return SafariElement::fromJSON(JSONValue::parse(uR"({"kind":"checkbox","tag":"input","label":"x")"_s + checked + u"}"_s));
    };
    EXPECT_EQ(element(u",\"checked\":null"_s).checked, std::nullopt);
    EXPECT_EQ(element(u""_s).checked, std::nullopt);
    const SafariElement off = element(u",\"checked\":false"_s);
    EXPECT_EQ(off.checked, false);
    EXPECT_EQ(JSCompatibleJSON::stringify(off.toJSON()), uR"({"checked":false,"kind":"checkbox","label":"x","tag":"input"})"_s);
}

TEST(SafariRecordsTest, ActionWireNamesAreExact)
{
    EXPECT_EQ(fromWire<SafariAction>(u"scroll_into_view"), SafariAction::scrollIntoView);
    EXPECT_EQ(fromWire<SafariAction>(u"scrollIntoView"), std::nullopt);
    EXPECT_EQ(fromWire<SafariAction>(u"Click"), std::nullopt);
    QStringList order;
    for (SafariAction action : allSafariActions())
        order << toWire(action);
    EXPECT_EQ(order.join(u','), u"click,fill,select,submit,focus,scroll_into_view"_s);
}

TEST(SafariRecordsTest, ResultsRoundTripWithTheirNotes)
{
    SafariActResult act { true, u"w3"_s, u"click"_s };
    EXPECT_EQ(keysOf(act.toJSON()), u"action,done,note,ref"_s);
    act.url = u"https://a.example/next"_s;
    EXPECT_EQ(SafariActResult::fromJSON(act.toJSON()), act);

    SafariPageSnapshot page { u"s1"_s, 7, 1, u"https://a.example/"_s, u"A"_s, u"text"_s, false,
        { SafariElement { .ref = u"w1"_s, .kind = u"select"_s, .tag = u"select"_s, .label = u"Colour"_s,
            .options = QStringList { u"Red"_s, u"Blue"_s } } },
        true };
    EXPECT_EQ(SafariPageSnapshot::fromJSON(page.toJSON()), page);
    EXPECT_EQ(page.toJSON()[u"note"_s], JSONValue(SafariPageSnapshot::fixedNote));

    const SafariTabList list { { SafariTab { 1, 1, true } } };
    EXPECT_EQ(SafariTabList::fromJSON(list.toJSON()), list);
    const SafariEvalResult eval { u"https://a.example/"_s, u"{}"_s, false };
    EXPECT_EQ(SafariEvalResult::fromJSON(eval.toJSON()), eval);
    const SafariOpened opened { 7, 3, u"https://a.example/"_s };
    EXPECT_EQ(SafariOpened::fromJSON(opened.toJSON()), opened);
}

} // namespace
