/*
 * Tests the rules that stand between a request and a change to a home device. One group decides
 * whether a characteristic asks first and whether its service may be written at all, which depends
 * on the service type and on whether the device is a camera. The other takes a JSON value and the
 * limits of a setting, and either returns a typed value or throws a ValueError with a message for
 * the user. Small helpers for type IDs, text cleaning and number text are tested alongside, as the
 * checks and messages rely on such forms.
 */
#include "DeviceBridge/Home/HomeCharacteristics.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using HC = HomeCharacteristics;

// Unknown names lean towards asking. Matching is exact, so "Brightness" with a capital asks
// although "brightness" doesn't, and an empty name asks too.
TEST(HomeCharacteristicsTest, AsksByDefaultForSecurityAndUnknownNames)
{
    EXPECT_EQ(HC::known().size(), 30);
    EXPECT_TRUE(HC::asksByDefault("targetDoorState"));
    EXPECT_TRUE(HC::asksByDefault("lockTargetState"));
    EXPECT_FALSE(HC::asksByDefault("brightness"));
    EXPECT_FALSE(HC::asksByDefault("remoteKey"));
    EXPECT_TRUE(HC::asksByDefault("Brightness"));
    EXPECT_TRUE(HC::asksByDefault("targetLockMechanismState"));
    EXPECT_TRUE(HC::asksByDefault(""));
}

TEST(HomeCharacteristicsTest, WriteBlocking)
{
    // A service type that isn't blocked on its own, so the rows that use it turn on the camera
    // flag and the name.
    const QString ordinary = "00000043-0000-1000-8000-0026BB765291";
    // A missing service type blocks the write even off camera. The speaker service and unknown
    // names are blocked on a camera but allowed elsewhere. Some rows use lower-case IDs because
    // the comparison must ignore case.
    struct Case {
        const char* name;
        QString characteristic;
        std::optional<QString> service;
        bool onCamera;
        bool blocked;
    } cases[] = {
        { "no service type", "hue", std::nullopt, false, true },
        { "blocked type in lower case", "hue", QString("00000112-0000-1000-8000-0026bb765291"), false, true },
        { "camera-only type", "hue", QString("00000110-0000-1000-8000-0026BB765291"), false, true },
        { "camera, ordinary service, known name", "hue", ordinary, true, false },
        { "camera, unknown name", "wobble", ordinary, true, true },
        { "camera, speaker", "volume", HC::speakerServiceType, true, true },
        { "no camera, speaker", "volume", HC::speakerServiceType.toLower(), false, false },
        { "no camera, unknown name", "wobble", ordinary, false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HC::writeBlocked(c.characteristic, c.service, c.onCamera), c.blocked) << c.name;

    EXPECT_TRUE(HC::isBlockedService("00000129-0000-1000-8000-0026bb765291", false));
    EXPECT_TRUE(HC::isBlockedService(HC::speakerServiceType, true));
    EXPECT_FALSE(HC::isBlockedService(HC::speakerServiceType, false));
    EXPECT_TRUE(HC::isCameraOnlyService("0000021a-0000-1000-8000-0026bb765291"));
    // Blocked and camera-only are different sets: this type is refused in the table above, yet
    // isn't camera-only.
    EXPECT_FALSE(HC::isCameraOnlyService("00000112-0000-1000-8000-0026BB765291"));
}

// The whole string has to be an ID. The last row matters for a regular expression, where "$" also
// matches just before a final line break and would let it through.
TEST(HomeCharacteristicsTest, TypeIDs)
{
    EXPECT_TRUE(HC::isTypeID("00000043-0000-1000-8000-0026bb765291"));
    EXPECT_FALSE(HC::isTypeID("00000043000010008000-0026BB765291"));
    EXPECT_FALSE(HC::isTypeID("00000043-0000-1000-8000-0026BB76529G"));
    EXPECT_FALSE(HC::isTypeID(" 00000043-0000-1000-8000-0026BB765291"));
    EXPECT_FALSE(HC::isTypeID("00000043-0000-1000-8000-0026BB765291\n"));
}

// Limits with a kind and nothing else, so a row that uses it tests the type rules without range,
// step or list.
HC::Limits limitsOf(HC::ValueKind kind) { return HC::Limits { kind }; }

TEST(HomeCharacteristicsTest, AcceptedValues)
{
    // The fields after the kind are lowest value, highest value and step, followed by the list of
    // valid values and the longest text.
    HC::Limits ranged { HC::ValueKind::Integer, 10, 50, 5 };
    // Numbers come back as double even for an integer setting, hence 12.0 from "12", while a bool
    // setting turns 1 into true. Text is counted in visible characters: five accented letters fit
    // a limit of 5 although they take 10 UTF-16 units. The 0.3 row needs a tolerance, since 0.3 /
    // 0.1 in doubles is 2.9999999999999996 and not 3.
    struct Case {
        const char* name;
        JSONValue value;
        HC::Limits limits;
        HC::Value expected;
    } cases[] = {
        { "bool from 1", 1, limitsOf(HC::ValueKind::Bool), true },
        { "bool from 0", 0, limitsOf(HC::ValueKind::Bool), false },
        { "bool from false", false, limitsOf(HC::ValueKind::Bool), false },
        { "integer from text", "12", limitsOf(HC::ValueKind::Integer), 12.0 },
        { "hexadecimal text", "0x1A", limitsOf(HC::ValueKind::Integer), 26.0 },
        { "signed exponent text", "-1.5e2", limitsOf(HC::ValueKind::Float), -150.0 },
        { "float from true", true, limitsOf(HC::ValueKind::Float), 1.0 },
        { "on a step", 25, ranged, 25.0 },
        { "text of 64", QString(64, u'a'), limitsOf(HC::ValueKind::String), QString(64, u'a') },
        { "text counted in characters", QStringLiteral("e\u0301").repeated(5), HC::Limits { HC::ValueKind::String, {}, {}, {}, {}, 5 },
            QStringLiteral("e\u0301").repeated(5) },
        { "step near rounding", 0.3, HC::Limits { HC::ValueKind::Float, 0, 1, 0.1 }, 0.3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HC::check(c.value, c.limits), c.expected) << c.name;
}

TEST(HomeCharacteristicsTest, RefusedValues)
{
    HC::Limits ranged { HC::ValueKind::Integer, 10, 50, 5 };
    HC::Limits listed { HC::ValueKind::Float, {}, {}, {}, std::vector<double> { 0, 1, 2.5 } };
    // No value at all and a JSON null get different messages, so the value is optional. Text that
    // can't be parsed is quoted after cleaning, which is why " 12" is refused but shown as “12”.
    // "nan" and "-inf" do parse, and are then refused for not being finite. Text of 65 characters
    // is one over the limit that applies when none is given. 27 lies between the steps 25 and 30.
    struct Case {
        const char* name;
        std::optional<JSONValue> value;
        HC::Limits limits;
        const char16_t* message;
    } cases[] = {
        { "no value", std::nullopt, limitsOf(HC::ValueKind::Bool), u"A value is required." },
        { "bool from text", JSONValue("true"), limitsOf(HC::ValueKind::Bool), u"This setting takes true or false." },
        { "bool from 2", JSONValue(2), limitsOf(HC::ValueKind::Bool), u"This setting takes true or false." },
        { "text too long", JSONValue(QString(65, u'a')), limitsOf(HC::ValueKind::String), u"That text is too long for this setting." },
        { "text given a number", JSONValue(3), limitsOf(HC::ValueKind::String), u"This setting takes text." },
        { "other", JSONValue(3), limitsOf(HC::ValueKind::Other), u"This setting can't be changed from here." },
        { "half in text", JSONValue("12.5"), limitsOf(HC::ValueKind::Integer), u"This setting takes a whole number." },
        { "leading blank", JSONValue(" 12"), limitsOf(HC::ValueKind::Integer), u"Value “12” is not a number." },
        { "trailing text", JSONValue("12px"), limitsOf(HC::ValueKind::Float), u"Value “12px” is not a number." },
        { "line break shown as blank", JSONValue("a\nb"), limitsOf(HC::ValueKind::Float), u"Value “a b” is not a number." },
        { "empty text", JSONValue(""), limitsOf(HC::ValueKind::Float), u"Value “” is not a number." },
        { "nan text", JSONValue("nan"), limitsOf(HC::ValueKind::Float), u"This setting takes a number." },
        { "inf text", JSONValue("-inf"), limitsOf(HC::ValueKind::Float), u"This setting takes a number." },
        { "null", JSONValue(nullptr), limitsOf(HC::ValueKind::Float), u"This setting takes a number." },
        { "array", JSONValue::array({ 1 }), limitsOf(HC::ValueKind::Integer), u"This setting takes a number." },
        { "off the step", JSONValue(27), ranged, u"This setting changes in steps of 5." },
        { "below", JSONValue(5), ranged, u"The lowest value this setting takes is 10." },
        { "above", JSONValue(55), ranged, u"The highest value this setting takes is 50." },
        { "not listed", JSONValue(3), listed, u"This setting takes one of: 0, 1, 2.5." },
    };
    for (const Case& c : cases) {
        try {
            HC::check(c.value, c.limits);
            // Runs if check() accepted the value; otherwise the row would pass without testing a
            // message.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const HC::ValueError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf16(c.message)) << c.name;
        }
    }
    // A long text is cut to 40 characters in the message.
    try {
        HC::check(JSONValue(QString(50, u'x')), limitsOf(HC::ValueKind::Float));
        ADD_FAILURE();
    } catch (const HC::ValueError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Value “%1” is not a number.").arg(QString(40, u'x')));
    }
}

TEST(HomeCharacteristicsTest, EmptyValidValuesAllowEverything)
{
    // An empty list is not the same as a missing one. Read literally it would refuse every number,
    // so it has to count as no restriction.
    HC::Limits empty { HC::ValueKind::Float, {}, {}, {}, std::vector<double> {} };
    EXPECT_EQ(HC::check(JSONValue(7.25), empty), HC::Value(7.25));
}

TEST(HomeCharacteristicsTest, Clean)
{
    EXPECT_EQ(HC::clean("\t a\nb\tc\u2028d \t", 100), QStringLiteral("a b c d"));
    // Blanks are trimmed before the cut. The other way round, the first three characters would be
    // two blanks and an "a", leaving just "a".
    EXPECT_EQ(HC::clean("  abcdef  ", 3), QStringLiteral("abc"));
    EXPECT_EQ(HC::clean(QString::fromUtf8("\x01x"), 5), QStringLiteral("x"));
    // A null QString equals an empty one in Qt, so this accepts either.
    EXPECT_EQ(HC::clean("abc", 0), QString());
}

TEST(HomeCharacteristicsTest, ValueKindWireForm)
{
    for (const auto kind : { HC::ValueKind::Bool, HC::ValueKind::Integer, HC::ValueKind::Float, HC::ValueKind::String, HC::ValueKind::Other })
        EXPECT_EQ(fromWire<HC::ValueKind>(toWire(kind)), kind);
    EXPECT_EQ(fromWire<HC::ValueKind>(u"Bool"), std::nullopt);
    EXPECT_EQ(HC::numberText(2.5), QStringLiteral("2.5"));
    // Whole numbers print without a decimal point, the form the messages above use in "steps of 5"
    // and "0, 1, 2.5".
    EXPECT_EQ(HC::numberText(-3), QStringLiteral("-3"));
}

} // namespace
} // namespace tandrel
