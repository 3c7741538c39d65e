/*
 * Compares HMACSHA256::hex with the published test vectors of RFC 4231 and with one digest for
 * empty input.
 */
#include "MacKit/Crypto/HMACSHA256.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace tandrel;

TEST(HMACSHA256, matchesTheRFC4231Vectors)
{
    // SHA-256 works on 64-byte blocks, and HMAC treats the key by that size. The short keys here
    // are filled up with zeros, while the 131-byte keys of cases 6 and 7 are hashed first. Case 7
    // also has a message longer than one block.
    const struct {
        const char* name;
        QByteArray key;
        QByteArray message;
        const char* expected;
    } cases[] = {
        { "1", QByteArray(20, '\x0b'), "Hi There",
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { "2", "Jefe", "what do ya want for nothing?",
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { "3", QByteArray(20, '\xaa'), QByteArray(50, '\xdd'),
            "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe" },
        { "4", QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), QByteArray(50, '\xcd'),
            "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b" },
        { "6", QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
        { "7", QByteArray(131, '\xaa'),
            "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
            "be hashed before being used by the HMAC algorithm.",
            "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2" },
    };
    // 128 bits are 32 of the 64 hex digits, so case 5 can't go through this equality check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HMACSHA256::hex(c.key, c.message), QString::fromLatin1(c.expected));
    }
    // Test case 5 checks only the first 128 bits.
    EXPECT_TRUE(HMACSHA256::hex(QByteArray(20, '\x0c'), "Test With Truncation")
                    .startsWith(QStringLiteral("a3b6167473100ee06e0c796c2955552b")));
}

TEST(HMACSHA256, takesAnEmptyKeyAndMessage)
{
    // An empty key counts as a block of 64 zero bytes, so the digest is still well defined.
    EXPECT_EQ(HMACSHA256::hex({}, {}), QStringLiteral("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"));
}
