/*
 * Compares SHA1::upperHex with published SHA-1 digests and, at lengths around the padding
 * boundary, with Qt's own SHA-1.
 */
#include "MacKit/Crypto/SHA1.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

TEST(SHA1Test, MatchesTheStandardsVectors)
{
    // Padding adds one byte and an 8-byte length, and the total must fill 64-byte blocks. 55 + 9 =
    // 64 fits one block, 56 + 9 = 65 needs a second, and 64 bytes are followed by a block of
    // padding alone.
    struct Case {
        const char* name;
        QByteArray message;
        const char* digest;
    } cases[] = {
        { "abc", "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D" },
        { "the empty message", "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709" },
        { "448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1" },
        { "896 bits", "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
            "A49B2446A02C645BF419F995B67091253A04A259" },
        { "a million a", QByteArray(1'000'000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F" },
        { "55 bytes, padding in one block", QByteArray(55, 'x'), nullptr },
        { "56 bytes, padding in two blocks", QByteArray(56, 'x'), nullptr },
        { "64 bytes, a whole block", QByteArray(64, 'x'), nullptr },
    };
    for (const Case& c : cases) {
        // A null digest means that Qt computes the expected value, raised to upper case to match
        // upperHex.
        const QString expected = c.digest ? QString::fromLatin1(c.digest)
                                          : QString::fromLatin1(QCryptographicHash::hash(c.message, QCryptographicHash::Sha1).toHex()).toUpper();
        EXPECT_EQ(SHA1::upperHex(c.message).toStdString(), expected.toStdString()) << c.name;
    }
}

} // namespace
