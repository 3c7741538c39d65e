/*
 * Pins the encoder to the URL alphabet without padding, and the decoder to unpadded text in either
 * alphabet, with nullopt for the rest. The round trip then ties the two together for lengths 0 to
 * 69.
 */
#include "DeviceBridge/Cloud/Base64URL.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(Base64URL, EncodesWithTheURLAlphabetAndNoPadding)
{
    // The bits of FB FF split into 62, 63 and 60: the two letters in which the alphabets differ,
    // then "8".
    EXPECT_EQ(Base64URL::encode(QByteArray("\xFB\xFF", 2)), QStringLiteral("-_8"));
    EXPECT_EQ(Base64URL::encode({}), QString());
    EXPECT_EQ(Base64URL::encode("hello"), QStringLiteral("aGVsbG8"));
}

TEST(Base64URL, DecodesBothAlphabetsAndRefusesEverythingElse)
{
    // A length of 4n + 1 leaves six bits over, too few for a byte, which is why "A" and "aGVsb"
    // are refused while "aGVs" gives three bytes.
    const struct {
        const char* name;
        QString text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        { "URL alphabet", QStringLiteral("-_8"), QByteArray("\xFB\xFF", 2) },
        { "standard alphabet", QStringLiteral("+/8"), QByteArray("\xFB\xFF", 2) },
        { "padding is refused", QStringLiteral("-_8="), std::nullopt },
        { "a blank is refused", QStringLiteral("-_8 "), std::nullopt },
        { "a non-ASCII letter is refused", QStringLiteral("-_\u00e9"), std::nullopt },
        { "empty text is empty bytes", QString(), QByteArray() },
        { "one letter carries no byte", QStringLiteral("A"), std::nullopt },
        { "five letters carry no whole byte", QStringLiteral("aGVsb"), std::nullopt },
        { "unpadded multiple of four", QStringLiteral("aGVs"), QByteArray("hel") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Base64URL::decode(c.text), c.bytes);
    }
}

TEST(Base64URL, RoundTripsEveryLength)
{
    QByteArray bytes;
    for (int length = 0; length < 70; ++length) {
        EXPECT_EQ(Base64URL::decode(Base64URL::encode(bytes)), bytes) << length;
        bytes.append(char(0xF0 + length % 16));
    }
}
