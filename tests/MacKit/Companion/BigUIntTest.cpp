/*
 * Checks BigUInt's conversions, arithmetic, modular power and long division against fixed values
 * and against OpenSSL's BIGNUM. Values cross between the two libraries as big-endian bytes through
 * toBN and fromBN, so those comparisons lean on the conversions, which have a test of their own.
 * Random operands come from a generator with a fixed seed, so a failing round returns on the next
 * run and its number is enough to find it.
 */
#include "MacKit/Companion/BigUInt.h"

#include <QString>

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <memory>
#include <random>

using namespace tandrel;

namespace {

using Number = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

Number toBN(const BigUInt& value)
{
    const QByteArray bytes = value.bytes();
    // With a null target BN_bin2bn allocates the result, and the returned Number owns and frees
    // it.
    return Number(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr), BN_free);
}

BigUInt fromBN(const BIGNUM* n)
{
    // BN_num_bytes is 0 for zero, so the array is then empty, which fromBytes reads as zero.
    QByteArray bytes(BN_num_bytes(n), '\0');
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
    return BigUInt::fromBytes(bytes);
}

// The text has to be valid hexadecimal, since the optional is dereferenced without a check. Spaces
// may group the digits.
BigUInt hexValue(const char* text) { return *BigUInt::fromHex(QString::fromLatin1(text)); }

// Takes at least one limb, because the index below is a remainder by the size. The top words may
// come out zero and are then stripped, so the result can be shorter than asked for, or zero.
BigUInt randomNumber(std::mt19937_64& random, int limbs)
{
    std::vector<BigUInt::Limb> words(static_cast<size_t>(limbs));
    for (auto& word : words)
        word = BigUInt::Limb(random());
    // Numbers with runs of all-ones and all-zeros limbs reach the rare branches of the division.
    if (random() % 4 == 0)
        words[random() % words.size()] = random() % 2 ? 0xFFFFFFFF : 0;
    return BigUInt(std::move(words));
}

// Needs no reference value: q * b + r = a together with r < b holds for exactly one pair of q and
// r. It does rely on multiplication and addition being right.
void expectDivision(const BigUInt& a, const BigUInt& b, const char* label)
{
    const auto [q, r] = BigUInt::divMod(a, b);
    EXPECT_EQ(q * b + r, a) << label;
    EXPECT_LT(r, b) << label;
}

} // namespace

TEST(BigUInt, conversionsAndNormalForm)
{
    EXPECT_EQ(BigUInt::fromBytes(QByteArray::fromHex("000001")), BigUInt(quint64(1)));
    EXPECT_EQ(BigUInt::fromBytes(QByteArray::fromHex("000001")).bytes().toHex(), "01");
    EXPECT_EQ(BigUInt(quint64(1)).limbs(), std::vector<BigUInt::Limb>({ 1 }));
    EXPECT_TRUE(BigUInt::fromBytes({}).isZero());
    // Zero has a single form, an empty list of limbs, and zero limbs at the top are dropped from
    // other numbers too.
    EXPECT_TRUE(BigUInt(std::vector<BigUInt::Limb> { 0, 0 }).limbs().empty());
    EXPECT_EQ(BigUInt(std::vector<BigUInt::Limb> { 7, 0, 0 }).limbs().size(), 1u);

    const BigUInt zero;
    EXPECT_TRUE(zero.isZero());
    // Zero still writes one byte, although it has no limbs.
    EXPECT_EQ(zero.bytes().toHex(), "00");
    EXPECT_EQ(zero.bytes(4).toHex(), "00000000");

    const BigUInt three = BigUInt::fromBytes(QByteArray::fromHex("010203"));
    // The argument is a minimum width: a three-byte value asked for two bytes keeps all three, and
    // asked for five gets two zeros in front.
    EXPECT_EQ(three.bytes(2).toHex(), "010203");
    EXPECT_EQ(three.bytes(5).toHex(), "0000010203");
    EXPECT_EQ(three.limbs(), std::vector<BigUInt::Limb>({ 0x010203 }));
    // Limbs hold 32 bits, least significant first, so the last four bytes form the first limb and
    // the leading 01 the second.
    EXPECT_EQ(BigUInt::fromBytes(QByteArray::fromHex("0102030405")).limbs(), std::vector<BigUInt::Limb>({ 0x02030405, 0x01 }));

    // An odd number of digits is read as if a zero stood in front, so "abc" becomes 0a bc. White
    // space is dropped wherever it stands, but one other wrong character rejects the whole text.
    const struct {
        const char* name;
        QString text;
        std::optional<QByteArray> bytes;
    } hexCases[] = {
        { "odd length", "abc", QByteArray::fromHex("0abc") },
        { "whitespace dropped", "0 1\n", QByteArray::fromHex("01") },
        { "tabs and upper case", "\tFF\t00", QByteArray::fromHex("ff00") },
        { "not hexadecimal", "zz", std::nullopt },
        { "one bad digit", "0g", std::nullopt },
        { "empty is zero", "", QByteArray::fromHex("00") },
    };
    for (const auto& c : hexCases) {
        const auto value = BigUInt::fromHex(c.text);
        // Has to stop the test on a mismatch, because the next check dereferences both optionals
        // after looking at one.
        ASSERT_EQ(value.has_value(), c.bytes.has_value()) << c.name;
        if (value) {
            EXPECT_EQ(value->bytes().toHex(), c.bytes->toHex()) << c.name;
        }
    }
}

TEST(BigUInt, arithmeticEdges)
{
    // The carry leaves the only limb and has to create a second one.
    EXPECT_EQ((BigUInt(quint64(0xFFFFFFFF)) + BigUInt(quint64(1))).limbs(), std::vector<BigUInt::Limb>({ 0, 1 }));
    EXPECT_EQ(BigUInt(~quint64(0)).limbs(), std::vector<BigUInt::Limb>({ 0xFFFFFFFF, 0xFFFFFFFF }));
    // The borrow empties the upper limb, which must then be stripped to keep the normal form.
    EXPECT_EQ((BigUInt(quint64(1) << 32) - BigUInt(quint64(1))).limbs(), std::vector<BigUInt::Limb>({ 0xFFFFFFFF }));
    EXPECT_TRUE((BigUInt(quint64(5)) - BigUInt(quint64(5))).isZero());
    EXPECT_TRUE((BigUInt() * BigUInt(quint64(9))).isZero());
    // With n = 2^64 - 1, n * n = 2^128 - 2^65 + 1. Every limb is at its maximum, so the carries
    // are as large as they get.
    EXPECT_EQ(BigUInt(~quint64(0)) * BigUInt(~quint64(0)), hexValue("fffffffffffffffe0000000000000001"));

    // The longer number is greater even though its low limb is 0. In the next line the lengths are
    // equal and the lowest limb decides.
    EXPECT_LT(BigUInt(quint64(0xFFFFFFFF)), BigUInt(quint64(1) << 32));
    EXPECT_LT(hexValue("1 00000000 00000000"), hexValue("1 00000000 00000001"));
    EXPECT_FALSE(BigUInt(quint64(3)) < BigUInt(quint64(3)));
    EXPECT_GE(BigUInt(quint64(3)), BigUInt(quint64(3)));

    // 4^13 is 67108864, and 67108864 - 135027 * 497 = 445.
    EXPECT_EQ(BigUInt(quint64(4)).power(BigUInt(quint64(13)), BigUInt(quint64(497))), BigUInt(quint64(445)));
    EXPECT_EQ(BigUInt(quint64(4)).power(BigUInt(), BigUInt(quint64(497))), BigUInt(quint64(1)));
    // Modulo 1 everything is 0, even a power with exponent 0, so a result that starts at 1 must be
    // reduced before it is returned.
    EXPECT_TRUE(BigUInt(quint64(4)).power(BigUInt(), BigUInt(quint64(1))).isZero());
    EXPECT_TRUE(BigUInt(quint64(4)).power(BigUInt(quint64(3)), BigUInt(quint64(1))).isZero());

    // A dividend below the divisor gives quotient 0 and comes back whole as the remainder.
    const auto [q, r] = BigUInt::divMod(BigUInt(quint64(7)), BigUInt(quint64(9)));
    EXPECT_TRUE(q.isZero());
    EXPECT_EQ(r, BigUInt(quint64(7)));
    const auto [q1, r1] = BigUInt::divMod(hexValue("123456789abcdef0123"), BigUInt(quint64(0xFFFFFFFF)));
    EXPECT_EQ(q1 * BigUInt(quint64(0xFFFFFFFF)) + r1, hexValue("123456789abcdef0123"));
}

// Each divisor here was found once by counting the branches the division took; they stay as
// constants so the rare steps are always run.
TEST(BigUInt, divisionsThatTakeTheRareSteps)
{
    // In the third case a is 2^95 + 3 and b is 2^93 + 1. The top limbs suggest a quotient of 4,
    // but 4 * b is a + 1, so the estimate is one too high: the quotient is 3 and the remainder
    // 2^93.
    const struct {
        const char* name;
        std::vector<BigUInt::Limb> a; // least significant first
        std::vector<BigUInt::Limb> b;
    } cases[] = {
        { "qhat corrected, top bit already set (s = 0)", { 0, 0, 0x80000000, 0x80000000 }, { 0x80000000, 0xFFFFFFFF } },
        { "qhat corrected in several steps", { 0, 0, 0, 0x80000000 }, { 0xFFFFFFFF, 0x80000000 } },
        { "add-back, shifted divisor", { 3, 0, 0x80000000 }, { 1, 0, 0x20000000 } },
        { "add-back, s = 0", { 0, 0, 0x80000000, 0x7FFFFFFF }, { 1, 0, 0x80000000 } },
    };
    for (const auto& c : cases) {
        const BigUInt a(c.a), b(c.b);
        expectDivision(a, b, c.name);
        Number q = Number(BN_new(), BN_free), r = Number(BN_new(), BN_free);
        std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
        // The numbers made by toBN are temporaries that live until the end of this statement, so
        // their raw pointers are valid for the whole call.
        BN_div(q.get(), r.get(), toBN(a).get(), toBN(b).get(), ctx.get());
        EXPECT_EQ(BigUInt::divMod(a, b).quotient, fromBN(q.get())) << c.name;
        EXPECT_EQ(BigUInt::divMod(a, b).remainder, fromBN(r.get())) << c.name;
    }
}

TEST(BigUInt, randomDivisionsAndPowersMatchOpenSSL)
{
    std::mt19937_64 random(20261229);
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    for (int round = 0; round < 400; ++round) {
        const BigUInt a = randomNumber(random, 1 + int(random() % 24));
        // Up to 12 limbs against up to 24 for the dividend, so the divisor may also be the longer
        // of the two.
        const BigUInt b = randomNumber(random, 1 + int(random() % 12));
        // The random number may be zero, and a division by zero has no result to compare.
        if (b.isZero())
            continue;
        Number q = Number(BN_new(), BN_free), r = Number(BN_new(), BN_free);
        BN_div(q.get(), r.get(), toBN(a).get(), toBN(b).get(), ctx.get());
        const auto division = BigUInt::divMod(a, b);
        ASSERT_EQ(division.quotient, fromBN(q.get())) << round;
        ASSERT_EQ(division.remainder, fromBN(r.get())) << round;
        EXPECT_EQ(a % b, division.remainder);
        EXPECT_EQ((a + b) - b, a);
    }
    for (int round = 0; round < 30; ++round) {
        const BigUInt base = randomNumber(random, 1 + int(random() % 16));
        const BigUInt exponent = randomNumber(random, 1 + int(random() % 8));
        // Adding 2 keeps the modulus at 2 or more even when the random part is zero.
        const BigUInt modulus = randomNumber(random, 1 + int(random() % 16)) + BigUInt(quint64(2));
        Number expected = Number(BN_new(), BN_free);
        BN_mod_exp(expected.get(), toBN(base).get(), toBN(exponent).get(), toBN(modulus).get(), ctx.get());
        ASSERT_EQ(base.power(exponent, modulus), fromBN(expected.get())) << round;
    }
}
