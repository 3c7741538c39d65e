/*
 * Feeds hand-built byte strings to TypedStream and compares the text it returns, or the lack of
 * one, with the expected value in a table. One test passes the bytes through decode as a span, the
 * other passes them as hexadecimal digits to textFromHex. Both take their valid input from
 * archive, which puts a fixed beginning in front of the bytes under test.
 */
#include "MacBridge/Messages/TypedStream.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The class name, a few bytes of the archive, the "+" and then the length marker and text.
QByteArray archive(const QByteArray& afterPlus)
{
    // The count must change with the literal: 19 bytes up to "@", 8 for the class name, 4 more and
    // the "+" make 32. With 33, the terminating zero would land before the length marker.
    return QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@NSString\x01\x94\x84\x01+", 32) + afterPlus;
}

std::optional<QString> decode(const QByteArray& bytes)
{
    return TypedStream::text(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), size_t(bytes.size())));
}

} // namespace

TEST(TypedStream, readsTheLengthMarkerAndTheTextAfterIt)
{
    // Each filler is exactly as long as its marker says, 128 bytes for 0x80. These markers are
    // negative where char is signed, and 0x80 and 0x84 lie on either side of the two that announce
    // longer lengths.
    const QByteArray long80 = QByteArray(0x80, 'x');
    const QByteArray long84 = QByteArray(0x84, 'y');
    const QByteArray long255 = QByteArray(0xFF, 'z');
    const QByteArray long300 = QByteArray(300, 'w');
    const struct {
        const char* name;
        // Sizes are given because a zero byte would end the array early: 81 05 00 hello is 8
        // bytes. Length bytes are little-endian, so 2C 01 is 0x012C, or 300. Splitting "\x03" "a"
        // keeps the letter out of the escape.
        QByteArray bytes;
        // A zero count gives no value instead of an empty text. A count may end inside a
        // character: 4 covers C3 A9 t C3, so the last character becomes U+FFFD.
        std::optional<QString> text;
    } cases[] = {
        { "a one-byte length", archive(QByteArray("\x05hello", 6)), u"hello"_s },
        { "0x01 is one byte long", archive(QByteArray("\x01!", 2)), u"!"_s },
        { "0x7F is its own length", archive("\x7F" + QByteArray(0x7F, 'q')), QString(0x7F, u'q') },
        { "0x80 is its own length", archive("\x80" + long80), QString::fromLatin1(long80) },
        { "0x84 is its own length", archive("\x84" + long84), QString::fromLatin1(long84) },
        { "0xFF is its own length", archive("\xFF" + long255), QString::fromLatin1(long255) },
        { "0x81 takes two length bytes", archive(QByteArray("\x81\x05\x00hello", 8)), u"hello"_s },
        { "0x81 past one byte", archive(QByteArray("\x81\x2C\x01", 3) + long300), QString::fromLatin1(long300) },
        { "0x82 takes four length bytes", archive(QByteArray("\x82\x05\x00\x00\x00hello", 10)), u"hello"_s },
        { "only the counted bytes are read", archive(QByteArray("\x02hello", 6)), u"he"_s },
        { "invalid UTF-8 becomes U+FFFD", archive(QByteArray("\x03" "a\xFF" "b", 4)), u"a\uFFFDb"_s },
        { "multi-byte UTF-8", archive(QByteArray("\x04" "\xC3\xA9t\xC3", 5) + "\xA9"), u"\u00E9t\uFFFD"_s },
        { "the first string is taken", archive(QByteArray("\x02hi", 3)) + "NSString+\x03" "bye", u"hi"_s },
        { "0x00 is a length of zero", archive(QByteArray("\x00hello", 6)), std::nullopt },
        { "a one-byte length past the end", archive(QByteArray("\x06hello", 6)), std::nullopt },
        { "a 0x81 length past the end", archive(QByteArray("\x81\x06\x00hello", 8)), std::nullopt },
        { "a 0x82 length near 2^32", archive(QByteArray("\x82\xFF\xFF\xFF\xFF" "hello", 10)), std::nullopt },
        { "0x81 without both length bytes", archive(QByteArray("\x81\x05", 2)), std::nullopt },
        { "0x82 without all length bytes", archive(QByteArray("\x82\x05\x00\x00", 4)), std::nullopt },
        { "the data ends at the plus", archive({}), std::nullopt },
        { "no plus after the class name", QByteArray("NSString\x01\x94\x84\x01\x05hello", 18), std::nullopt },
        { "a plus only before the class name", QByteArray("+\x05helloNSString", 15), std::nullopt },
        { "no class name", QByteArray("NSStrin+\x05hello", 14), std::nullopt },
        { "nothing", QByteArray(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.bytes), c.text) << c.name;
}

TEST(TypedStream, readsHexadecimalTextInEitherCase)
{
    const QString hello = QString::fromLatin1(archive(QByteArray("\x05hello", 6)).toHex());
    const struct {
        const char* name;
        // An added or replaced pair keeps the count even, so the characters themselves must cause
        // the refusal. QByteArray::fromHex would skip them, and QChar::isDigit is true for U+0661.
        QString hex;
        std::optional<QString> text;
    } cases[] = {
        { "lower case", hello, u"hello"_s },
        { "upper case, as SQLite writes it", hello.toUpper(), u"hello"_s },
        { "empty", QString(), std::nullopt },
        { "one digit", u"4"_s, std::nullopt },
        { "an odd count", hello + u'0', std::nullopt },
        { "a pair that is not hexadecimal", u"G1"_s + hello, std::nullopt },
        { "a blank inside", hello.left(10) + u" 0"_s + hello.mid(12), std::nullopt },
        { "a sign is no digit", u"+1"_s + hello, std::nullopt },
        { "a non-ASCII digit", u"\u0661\u0662"_s + hello, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedStream::textFromHex(c.hex), c.text) << c.name;
    // The neighbours of the digits and letters, and a character whose low byte is a digit.
    for (const char16_t neighbour : std::u16string_view(u"/:@G`g\u0130"))
        EXPECT_EQ(TypedStream::textFromHex(QString(QChar(neighbour)) + u'0' + hello), std::nullopt) << int(neighbour);
}
