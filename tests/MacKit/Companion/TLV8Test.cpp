/*
 * Checks the TLV8 coder, which writes a record as items of one type byte, one length byte and the
 * value. The two table tests run the same records through the fake Apple TV's own coder, so both
 * must agree on the bytes and on the error texts. The other tests cover lookup by tag and a round
 * trip.
 */
#include "MacKit/Companion/TLV8.h"

#include "FakeAppleTV/FakeTLV8.h"
#include "MacKit/Companion/OPACK.h"

#include <gtest/gtest.h>

using namespace tandrel;
using TLV8::Tag;

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals only separate
// items.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Counts up from 0 and starts again after 255, so a value cut or joined at the wrong place shows
// up as changed bytes.
QByteArray run(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

TEST(TLV8, encodesItemsInOrderAndSplitsLongValues)
{
    // A length byte holds at most 255, so longer values are split into items of the same type: 300
    // = 255 + 45, and 45 is 0x2d. 510 gives exactly two full items, with no empty one after them.
    const QByteArray three00 = run(300);
    const QByteArray five10 = run(510);
    const struct {
        const char* name;
        std::vector<std::pair<Tag, QByteArray>> items;
        QByteArray expected;
    } cases[] = {
        { "one item", { { Tag::seqNo, hex("01") } }, hex("060101") },
        { "two items in order", { { Tag::method, hex("00") }, { Tag::seqNo, hex("01") } }, hex("000100 060101") },
        { "empty value", { { Tag::salt, {} } }, hex("0200") },
        { "300 bytes", { { Tag::publicKey, three00 } }, "\x03\xff" + three00.left(255) + "\x03\x2d" + three00.mid(255) },
        { "510 bytes", { { Tag::publicKey, five10 } }, "\x03\xff" + five10.left(255) + "\x03\xff" + five10.mid(255) },
        { "255 bytes", { { Tag::proof, five10.left(255) } }, "\x04\xff" + five10.left(255) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLV8::encode(c.items).toHex(), c.expected.toHex());
        std::vector<std::pair<quint8, QByteArray>> raw;
        for (const auto& [tag, value] : c.items)
            raw.emplace_back(quint8(tag), value);
        EXPECT_EQ(TLV8::encode(raw), c.expected);
        // The Apple TV's coder writes the same bytes.
        EXPECT_EQ(fake::encodeTLV8(QList(raw.begin(), raw.end())), c.expected);
    }
}

TEST(TLV8, decodesJoiningFragmentsOfOneType)
{
    const struct {
        const char* name;
        QByteArray bytes;
        // Holds the joined values: 060102 and 060105 give type 6 the value 0205, although an item
        // of type 3 stands between them.
        std::map<quint8, QByteArray> expected;
        // Null means that the bytes must decode to expected.
        const char* error;
    } cases[] = {
        { "empty record", {}, {}, nullptr },
        { "fragments joined across other types", hex("060102 0302aabb 060105"), { { 6, hex("0205") }, { 3, hex("aabb") } }, nullptr },
        { "type without a length", hex("07"), {}, "TLV8: item has no length" },
        { "value past the end", hex("070201"), {}, "TLV8: item ends past the message" },
        { "empty value", hex("0500"), { { 5, QByteArray("") } }, nullptr },
        { "unknown type kept", hex("4201ff"), { { 0x42, hex("ff") } }, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            try {
                TLV8::decode(c.bytes);
                ADD_FAILURE() << "decoded";
            } catch (const OPACK::DecodeError& error) {
                EXPECT_EQ(error.description, c.error);
            }
            try {
                fake::decodeTLV8(c.bytes);
                ADD_FAILURE() << "the Apple TV's coder decoded";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
            continue;
        }
        EXPECT_EQ(TLV8::decode(c.bytes).items(), c.expected);
        EXPECT_EQ(fake::decodeTLV8(c.bytes).toStdMap(), c.expected);
    }
}

TEST(TLV8, looksUpByTagAndKnowsOnlyItsTags)
{
    const TLV8::Record record = TLV8::decode(hex("0500 4201ff"));
    // An empty value differs from a missing one: 0500 gives encryptedData an empty array, while
    // signature gives no value.
    ASSERT_TRUE(record[Tag::encryptedData]);
    EXPECT_TRUE(record[Tag::encryptedData]->isEmpty());
    EXPECT_FALSE(record[Tag::signature]);
    // A type without a Tag can still be looked up by its number.
    EXPECT_EQ(record[quint8(0x42)], hex("ff"));
    EXPECT_FALSE(TLV8::tagFromRaw(0x42));
    EXPECT_FALSE(TLV8::tagFromRaw(0x08));
    EXPECT_EQ(TLV8::tagFromRaw(0x13), Tag::flags);
    EXPECT_EQ(TLV8::tagFromRaw(0x0A), Tag::signature);
}

TEST(TLV8, readsBackWhatItWrites)
{
    // Each tag appears once, because decoding would join two items of the same type. The 384-byte
    // value is long enough to be split, as 255 + 129.
    const std::vector<std::pair<Tag, QByteArray>> items = {
        { Tag::salt, run(16) }, { Tag::publicKey, run(384) }, { Tag::proof, {} }, { Tag::signature, run(255) },
    };
    const TLV8::Record record = TLV8::decode(TLV8::encode(items));
    for (const auto& [tag, value] : items)
        EXPECT_EQ(record[tag], value) << int(tag);
}
