/*
 * Tests the OPACK coder against a table of byte strings and against a second coder that stands for
 * the Apple TV's side. The table pairs bytes with a value or an error text, and both coders are
 * run over it, so a new row has to hold for both. Further tests cover equality, on which
 * back-references depend, and the index that finds remembered values. The last one sends seeded
 * random values through both coders in both directions.
 */
#include "MacKit/Companion/OPACK.h"

#include "FakeAppleTV/FakeOPACK.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tandrel;

namespace {

// fromHex skips characters that aren't hex digits, so the spaces in the table only group the
// bytes.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Puts the given number of one-item arrays around the innermost value: nested(63, empty array) is
// 64 arrays deep.
OPACK nested(int levels, OPACK innermost)
{
    OPACK value = std::move(innermost);
    for (int i = 0; i < levels; ++i)
        value = OPACK(OPACK::Array { value });
    return value;
}

// 0xD1 is an array of one item, so a run of them opens one level per byte. An item in the
// innermost array is a level too: 63 of them around an empty array are accepted, 64 around an
// integer are not.
QByteArray nestedBytes(int arrays, const QByteArray& inside)
{
    return QByteArray(arrays, '\xD1') + inside;
}

struct Case {
    const char* name;
    QByteArray bytes;
    std::optional<OPACK> value; // none: decoding fails with the error
    // Null when the row has a value; otherwise the exact text both coders must give.
    const char* error;
    bool encoderWrites; // the encoder gives exactly these bytes for the value
};

std::vector<Case> cases()
{
    // Texts of 32 and 33 bytes lie on either side of a change of form: up to 32 the length is
    // added to 0x40, giving 0x60, while 33 takes 0x61 and a length byte, 0x21.
    const QByteArray text32(32, 'a');
    const QByteArray text33(33, 'a');
    const QByteArray ten = hex("00112233445566778899");
    const QByteArray twenty = hex("000102030405060708090a0b0c0d0e0f10111213");
    // An array's first byte holds counts up to 14, as 0xDE. From 15 items on it is 0xDF, and the
    // byte 03 ends the list.
    OPACK::Array fifteen(15, OPACK(1));
    OPACK::Array fourteen(14, OPACK(1));
    // Small integers are 0x08 plus the number: 39 is 2F, and 40 needs a byte of its own, 30 28.
    // Wider numbers have their low byte first, so 256 is 31 00 01. A0 refers to the first
    // remembered value: in D4 "x" "x" "y" A1 the second "x" adds nothing, so A1 is "y". A length
    // is first held against the whole message: 255 in a message of 12 bytes is past its end, while
    // 5 in a message of 8 with 3 bytes left means it ends too early.
    return {
        { "int 0", hex("08"), OPACK(0), nullptr, true },
        { "int 39", hex("2f"), OPACK(39), nullptr, true },
        { "int 40", hex("3028"), OPACK(40), nullptr, true },
        { "int 255", hex("30ff"), OPACK(255), nullptr, true },
        { "int 256", hex("310001"), OPACK(256), nullptr, true },
        { "int 65536", hex("3200000100"), OPACK(65536), nullptr, true },
        { "int 2^32", hex("330000000001000000"), OPACK(qint64(4294967296)), nullptr, true },
        { "int 8 bytes under 0x06", hex("06ffffffffffffffff"), OPACK(qint64(-1)), nullptr, false },
        { "true, false, null", hex("d3010204"), OPACK(OPACK::Array { true, false, OPACK::null() }), nullptr, true },
        { "empty text", hex("40"), OPACK(""), nullptr, true },
        { "empty data", hex("70"), OPACK::data({}), nullptr, true },
        { "empty array", hex("d0"), OPACK(OPACK::Array {}), nullptr, true },
        { "empty dictionary", hex("e0"), OPACK(OPACK::Dict {}), nullptr, true },
        { "32-byte text", "\x60" + text32, OPACK(QString::fromLatin1(text32)), nullptr, true },
        { "33-byte text", "\x61\x21" + text33, OPACK(QString::fromLatin1(text33)), nullptr, true },
        { "long form for a short text", hex("620300") + "abc", OPACK("abc"), nullptr, false },
        { "dictionary keys sorted", hex("e241610a416209"), OPACK::dict({ { "b", 1 }, { "a", 2 } }), nullptr, true },
        { "uuid padded", "\x05" + ten + QByteArray(6, '\0'), OPACK::uuid(ten + QByteArray(6, '\0')), nullptr, true },
        { "14 items counted", "\xde" + QByteArray(14, '\x09'), OPACK(fourteen), nullptr, true },
        { "15 items terminated", "\xdf" + QByteArray(15, '\x09') + "\x03", OPACK(fifteen), nullptr, true },
        { "back-reference to a text", hex("d243616263a0"), OPACK(OPACK::Array { "abc", "abc" }), nullptr, false },
        { "small ints are not remembered", hex("d20aa0"), std::nullopt, "OPACK: reference to an unknown value", false },
        { "equal texts remembered once", hex("d441784178417" "9a1"), OPACK(OPACK::Array { "x", "x", "y", "y" }), nullptr, false },
        { "long back-reference", hex("d2 4161 c1 00"), OPACK(OPACK::Array { "a", "a" }), nullptr, false },
        { "terminated without end", hex("df09"), std::nullopt, "OPACK: list or dictionary has no end", false },
        { "terminated with one item", hex("df0903"), OPACK(OPACK::Array { 1 }), nullptr, false },
        { "terminated dictionary", hex("ef 4161 01 03"), OPACK::dict({ { "a", true } }), nullptr, false },
        { "terminated dictionary under 0xff", hex("ff 4161 01 03"), OPACK::dict({ { "a", true } }), nullptr, false },
        { "terminated arrays inside a terminated dictionary", hex("ff 4161 df 09 df 0a 03 03 4162 df 03 03"),
            OPACK::dict({ { "a", OPACK::Array { 1, OPACK::Array { 2 } } }, { "b", OPACK::Array {} } }), nullptr, false },
        { "a terminated array that breaks off", hex("df 4161 df a0"), std::nullopt, "OPACK: list or dictionary has no end", false },
        { "integer key", hex("e10f09"), OPACK::dict({ { "7", 1 } }), nullptr, false },
        { "repeated key keeps the later value", hex("e2416109416108"), OPACK::dict({ { "a", 0 } }), nullptr, false },
        { "double 1.5", hex("36000000000000f83f"), OPACK(1.5), nullptr, true },
        { "float 1.5", hex("350000c03f"), OPACK(1.5), nullptr, false },
        { "length past the message", "\x61\xff" + QByteArray(10, 'a'), std::nullopt, "OPACK: length past the end of the message", false },
        { "length past the bytes left", hex("d24161") + "\x61\x05" "abc", std::nullopt, "OPACK: message ends too early", false },
        { "data length past the message", hex("94ffffffffffffffff00"), std::nullopt, "OPACK: length past the end of the message", false },
        { "empty message", QByteArray(), std::nullopt, "OPACK: message ends too early", false },
        { "trailing bytes ignored", hex("08ffff"), OPACK(0), nullptr, false },
        { "short fixed field", hex("3100"), std::nullopt, "OPACK: message ends too early", false },
        { "unknown 0x00", hex("00"), std::nullopt, "OPACK: unknown type 0x0", false },
        { "unknown 0x3f", hex("3f"), std::nullopt, "OPACK: unknown type 0x3f", false },
        { "lone terminator", hex("03"), std::nullopt, "OPACK: unknown type 0x3", false },
        { "dictionary under 0xf1", hex("f1416108"), OPACK::dict({ { "a", 0 } }), nullptr, false },
        { "text not UTF-8", hex("42c328"), std::nullopt, "OPACK: text is not UTF-8", false },
        { "64 levels, innermost empty", nestedBytes(63, hex("d0")), nested(63, OPACK(OPACK::Array {})), nullptr, true },
        { "64 levels, innermost with an item", nestedBytes(64, hex("08")), std::nullopt, "OPACK: nested too deep", false },
    };
}

} // namespace

TEST(OPACK, decodesAndEncodesTheListedForms)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        if (!c.value) {
            // The catch compares the text as well, so a row refused for another reason than its
            // own fails.
            try {
                OPACK::decode(c.bytes);
                ADD_FAILURE() << "decoded";
            } catch (const OPACK::DecodeError& error) {
                EXPECT_EQ(error.description, QString::fromUtf8(c.error));
            }
            continue;
        }
        EXPECT_EQ(OPACK::decode(c.bytes), *c.value);
        // Rows in a longer or older-style form than the encoder's own are read only, so their
        // bytes aren't compared.
        if (c.encoderWrites) {
            EXPECT_EQ(c.value->encoded().toHex(), c.bytes.toHex());
        }
        // Holds for those rows too: whatever form was read, the value must survive the encoder's
        // own form.
        EXPECT_EQ(OPACK::decode(c.value->encoded()), *c.value);
    }
}

// The Apple TV's coder, written apart, reads the same table to the same values and errors.
TEST(OPACK, theAppleTVsCoderReadsTheTableAlike)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        if (!c.value) {
            try {
                fake::decode(c.bytes);
                ADD_FAILURE() << "decoded";
            } catch (const std::runtime_error& error) {
                // Compares the characters; what() and the table's text are different pointers.
                EXPECT_STREQ(error.what(), c.error);
            }
            continue;
        }
        // The two coders have separate value types, so they are compared through the bytes they
        // write. This also holds the Apple TV's encoder to the same choice of form.
        EXPECT_EQ(fake::encode(fake::decode(c.bytes)).toHex(), c.value->encoded().toHex());
    }
}

TEST(OPACK, equalityFollowsTheNumbersAndTheCases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The usual floating-point rules apply: a NaN equals nothing, itself included, and the two
    // zeros are equal although their bytes differ.
    EXPECT_NE(OPACK(nan), OPACK(nan));
    EXPECT_EQ(OPACK(-0.0), OPACK(0.0));
    EXPECT_NE(OPACK::data("abc"), OPACK::uuid("abc"));
    // The kind counts as well as the content: an integer never equals a double, nor data a uuid.
    EXPECT_NE(OPACK(1), OPACK(1.0));
    // When a key is given twice, the later value stays.
    EXPECT_EQ(OPACK::dict({ { "a", 1 }, { "a", 2 } }), OPACK::dict({ { "a", 2 } }));
    EXPECT_FALSE(OPACK::uuid("abc").dataValue());
    EXPECT_EQ(OPACK::dict({ { "k", "v" } })["k"], OPACK("v"));
    // Looking up a key in something other than a dictionary gives no value.
    EXPECT_FALSE(OPACK(OPACK::Array { 1 })["k"]);
}

// The remembered list is looked up through an index: it has to agree with ==.
TEST(OPACK, backReferencesFindOnlyEqualValues)
{
    // D3 0.0 -0.0 A1: -0.0 finds the remembered 0.0, so there is no index 1.
    try {
        // Doubles have their low byte first, so the sign of -0.0 is the 80 at the end.
        OPACK::decode(hex("d3 36 0000000000000000 36 0000000000000080 a1"));
        ADD_FAILURE() << "decoded";
    } catch (const OPACK::DecodeError& error) {
        EXPECT_EQ(error.description, "OPACK: reference to an unknown value");
    }
    // A NaN finds nothing, so a second NaN takes index 1 and the text after it index 2.
    const OPACK nans = OPACK::decode(hex("d5 36 000000000000f87f 36 000000000000f87f 4161 a2 a1"));
    // The items are NaN, NaN, "a", then reference 2 and reference 1. Had the second NaN matched
    // the first, "a" would be at index 1 and reference 2 would fail.
    const auto items = *nans.arrayValue();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3], OPACK("a"));
    EXPECT_TRUE(std::isnan(*items[4].doubleValue()));
    // Data never finds a uuid with the same bytes.
    const QByteArray sixteen(16, '\x01');
    // 0x80 is data of 16 bytes, 0x70 plus the length. If it had matched the uuid before it, there
    // would be no index 1 to refer to.
    const OPACK mixed = OPACK::decode("\xd3\x05" + sixteen + "\x80" + sixteen + "\xa1");
    EXPECT_EQ(mixed.arrayValue()->at(2), OPACK::data(sixteen));
}

// Each reference to a NaN adds it again, so the list outgrows the values the message spells out,
// and the index has to grow past what was counted for it while keeping every value findable.
TEST(OPACK, anIndexThatOutgrowsItsCountStillFindsEveryValue)
{
    // The NaN and its 100 references take places 0 to 100, so the texts added below start at place
    // 101.
    QByteArray items = hex("36 000000000000f87f") + QByteArray(100, '\xa0');
    QByteArray references;
    for (int i = 0; i < 50; ++i) {
        items += OPACK(QStringLiteral("t%1").arg(i)).encoded();
        // 0xC1 is followed by a one-byte index. The highest needed is 101 + 49 = 150, which still
        // fits.
        references += "\xc1" + QByteArray(1, char(101 + i));
    }
    const auto decoded = OPACK::decode("\xdf" + items + references + "\x03").arrayValue();
    ASSERT_TRUE(decoded);
    // 101 NaNs, 50 texts and 50 references to them. The references start at item 151, which is why
    // both halves are compared with the same texts.
    ASSERT_EQ(decoded->size(), 201u);
    EXPECT_TRUE(std::isnan(*decoded->at(100).doubleValue()));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(decoded->at(101 + i), OPACK(QStringLiteral("t%1").arg(i))) << i;
        EXPECT_EQ(decoded->at(151 + i), OPACK(QStringLiteral("t%1").arg(i))) << i;
    }
    // A text spelled out again finds its entry, even one placed before the index last grew, so the
    // list has no place 151.
    try {
        // 0x97 is 151, the place "t0" would have taken had it been added a second time.
        OPACK::decode("\xdf" + items + OPACK("t0").encoded() + "\xc1\x97\x03");
        ADD_FAILURE() << "decoded";
    } catch (const OPACK::DecodeError& error) {
        EXPECT_EQ(error.description, "OPACK: reference to an unknown value");
    }
}

TEST(OPACK, seededValuesSurviveARoundTrip)
{
    // The fixed seed gives the same values on every run, so a failing round can be repeated by its
    // number.
    QRandomGenerator random(37);
    // A std::function, because the lambda has to call itself by name.
    std::function<OPACK(int)> make = [&](int depth) -> OPACK {
        // Below depth 3 only the cases 0 to 6 can come up, and none of them holds other values.
        // That ends the recursion and stays far from the limit of 64 levels.
        switch (random.bounded(depth > 3 ? 7 : 9)) {
        case 0: return OPACK(random.bounded(2) == 1);
        // The random shift spreads the numbers over all widths; without it nearly all would need 8
        // bytes. A shift of 0 can also give a negative number.
        case 1: return OPACK(qint64(random.generate64() >> random.bounded(64)));
        case 2: return OPACK(random.generateDouble() * 1e6);
        // Always finite, as a NaN would fail the comparison after the round trip.
        case 3: {
            QString text;
            // Characters run from 0x20 to 0x301F, short of the surrogates, so the text is always
            // valid and takes 1 to 3 bytes each in UTF-8.
            for (int i = random.bounded(depth == 0 ? 300 : 40); i > 0; --i)
                text.append(QChar(char16_t(0x20 + random.bounded(0x3000))));
            return OPACK(text);
        }
        // 70000 is more than two length bytes can hold (65535). It is used only at the top level,
        // which keeps nested values small.
        case 4: return OPACK::data(QByteArray(depth == 0 ? 70000 : random.bounded(300), char(random.bounded(256))));
        case 5: return OPACK::uuid(QByteArray(16, char(random.bounded(256))));
        case 6: return OPACK::null();
        case 7: {
            OPACK::Array items;
            for (int i = random.bounded(8); i > 0; --i)
                items.push_back(make(depth + 1));
            return OPACK(items);
        }
        default: {
            OPACK::Dict entries;
            // Keys may repeat, in which case the later value replaces the earlier and the
            // dictionary has fewer entries.
            for (int i = random.bounded(8); i > 0; --i)
                entries.insert_or_assign(QString::number(random.bounded(100)), make(depth + 1));
            return OPACK(entries);
        }
        }
    };
    for (int round = 0; round < 200; ++round) {
        const OPACK value = make(0);
        // Stops at the first round that fails instead of reporting the rest.
        ASSERT_EQ(OPACK::decode(value.encoded()), value) << round;
        // Each side reads what the other writes, the Apple TV's long and terminated forms too.
        const fake::Value theirs = fake::decode(value.encoded());
        ASSERT_EQ(fake::encode(theirs), value.encoded()) << round;
        // Containers made here have at most 7 items, so the encoder never ends one with a
        // terminator itself; these options bring in such forms.
        ASSERT_EQ(OPACK::decode(fake::encode(theirs, { true, true })), value) << round;
    }
}
