/*
 * Holds CompanionCrypto to published vectors for ChaCha20-Poly1305, X25519, Ed25519, HKDF and
 * SHA-512, and fixes the byte layout of its nonces. The fake Apple TV's separate sealing is run on
 * the same vector, so tests that let the two talk do not merely show that they agree with each
 * other. Failures take three forms: a message that cannot be opened raises a CompanionError, keys
 * or nonces of a wrong size raise a runtime_error, and a signature that does not fit gives false.
 */
#include "MacKit/Companion/CompanionCrypto.h"

#include "FakeAppleTV/FakeAppleTV.h"
#include "MacKit/Companion/CompanionTransport.h"

#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Both ends are included, so run(0x80, 0x9f) is 32 bytes. The counter is an int because a byte
// could never exceed 0xff and end the loop.
QByteArray run(int from, int to)
{
    QByteArray bytes;
    for (int i = from; i <= to; ++i)
        bytes.append(char(i));
    return bytes;
}

// RFC 8439 section 2.8.2.
const QByteArray sunscreen = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would be it.";
const QByteArray aeadKey = run(0x80, 0x9f);
const QByteArray aeadNonce = hex("070000004041424344454647");
const QByteArray aeadAAD = hex("50515253c0c1c2c3c4c5c6c7");
// The 114 bytes of ciphertext come first and the 16-byte tag, the last row, follows directly. That
// is the layout seal() returns and open() expects.
const QByteArray aeadSealed = hex(
    "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b"
    "1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
    "3ff4def08e4b7a9de576d26586cec64b6116"
    "1ae10b594f09e26a7e902ecbd0600691");

// Compares the whole error, not just its type. An exception of an unrelated type is not caught
// here and fails the test by itself.
void expectProtocolError(const std::function<void()>& call, const char* text)
{
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const CompanionError& error) {
        EXPECT_EQ(error, CompanionError::protocolError(text));
    }
}

} // namespace

TEST(CompanionCrypto, sealsAndOpensAsRFC8439)
{
    EXPECT_EQ(CompanionCrypto::seal(sunscreen, aeadKey, aeadNonce, aeadAAD).toHex(), aeadSealed.toHex());
    EXPECT_EQ(CompanionCrypto::open(aeadSealed, aeadKey, aeadNonce, aeadAAD), sunscreen);
    // The Apple TV's sealing, written apart, meets the same vector.
    EXPECT_EQ(fake::FakeAppleTV::seal(sunscreen, aeadKey, aeadNonce, aeadAAD).toHex(), aeadSealed.toHex());
    EXPECT_EQ(fake::FakeAppleTV::open(aeadSealed, aeadKey, aeadNonce, aeadAAD), sunscreen);

    QByteArray tampered = aeadSealed;
    // One changed bit in the tag is enough to refuse the message.
    tampered[tampered.size() - 1] = char(tampered.back() ^ 1);
    expectProtocolError([&] { CompanionCrypto::open(tampered, aeadKey, aeadNonce, aeadAAD); },
        "a message from the Apple TV could not be decrypted");
    // The additional data is not part of the sealed bytes, but it has to be the same on both
    // sides. A difference gives the same error as a changed tag.
    expectProtocolError([&] { CompanionCrypto::open(aeadSealed, aeadKey, aeadNonce, "other"); },
        "a message from the Apple TV could not be decrypted");
    // Too short is said before the key is looked at.
    expectProtocolError([&] { CompanionCrypto::open(QByteArray(15, '\0'), "short key", aeadNonce, {}); },
        "an encrypted message is too short");
    // The nonce must have 12 bytes and the key 32; here they have 8 and 16.
    EXPECT_THROW(CompanionCrypto::seal(sunscreen, aeadKey, aeadNonce.left(8), {}), std::runtime_error);
    EXPECT_THROW(CompanionCrypto::seal(sunscreen, aeadKey.left(16), aeadNonce, {}), std::runtime_error);
}

TEST(CompanionCrypto, agreesOnX25519SecretsAsRFC7748)
{
    // Built from a given private key, the pair is fixed, so its public key can be compared. The
    // default constructor below makes a new pair.
    const CompanionCrypto::Ephemeral alice(hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a"));
    const CompanionCrypto::Ephemeral bob(hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb"));
    EXPECT_EQ(alice.publicKey().toHex(), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(bob.publicKey().toHex(), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const QByteArray expected = hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    // Each side combines its own private key with the other's public key, and both must reach the
    // same secret.
    EXPECT_EQ(alice.shared(bob.publicKey()), expected);
    EXPECT_EQ(bob.shared(alice.publicKey()), expected);
    const CompanionCrypto::Ephemeral fresh, other;
    EXPECT_EQ(fresh.shared(other.publicKey()), other.shared(fresh.publicKey()));
    // The other side's key has to be 32 bytes long; one byte less is refused before a secret is
    // made.
    EXPECT_THROW(fresh.shared(QByteArray(31, '\x01')), std::runtime_error);
}

TEST(CompanionCrypto, signsAndVerifiesAsRFC8032)
{
    // The secret is the 32-byte seed from which the public key is derived. The message of the
    // first case is empty and still has a signature.
    const struct {
        const char* name;
        QByteArray secret, publicKey, message, signature;
    } cases[] = {
        { "test 1", hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"),
            hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"), {},
            hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b") },
        { "test 2", hex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb"),
            hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"), hex("72"),
            hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00") },
        { "test 3", hex("c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7"),
            hex("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025"), hex("af82"),
            hex("6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompanionCrypto::signingPublicKey(c.secret).toHex(), c.publicKey.toHex());
        EXPECT_EQ(CompanionCrypto::sign(c.message, c.secret).toHex(), c.signature.toHex());
        EXPECT_TRUE(CompanionCrypto::verify(c.signature, c.message, c.publicKey));
        QByteArray flipped = c.signature;
        flipped[10] = char(flipped[10] ^ 0x04);
        EXPECT_FALSE(CompanionCrypto::verify(flipped, c.message, c.publicKey));
        EXPECT_FALSE(CompanionCrypto::verify(c.signature, c.message + "x", c.publicKey));
        // A key or signature of the wrong length counts as not verified and does not throw, unlike
        // sign() with a wrong secret.
        EXPECT_FALSE(CompanionCrypto::verify(c.signature, c.message, c.publicKey.left(31)));
        EXPECT_FALSE(CompanionCrypto::verify(c.signature.left(63), c.message, c.publicKey));
    }
    const auto key = CompanionCrypto::newSigningKey();
    // The public key returned with a new secret must be the one derived from it, so storing the
    // secret is enough to get both back.
    EXPECT_EQ(CompanionCrypto::signingPublicKey(key.secret), key.publicKey);
    EXPECT_TRUE(CompanionCrypto::verify(CompanionCrypto::sign("hello", key.secret), "hello", key.publicKey));
    EXPECT_THROW(CompanionCrypto::sign("hello", "not 32 bytes"), std::runtime_error);
}

TEST(CompanionCrypto, derivesKeysWithHKDF)
{
    // The second case asks for 82 bytes. SHA-256 gives 32 at a time, so the expansion has to chain
    // three blocks and cut the last. The third has neither salt nor info.
    const struct {
        const char* name;
        QByteArray secret, salt, info;
        const char* expected;
    } rfc5869[] = {
        { "A.1", QByteArray(22, '\x0b'), run(0x00, 0x0c), run(0xf0, 0xf9),
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865" },
        { "A.2", run(0x00, 0x4f), run(0x60, 0xaf), run(0xb0, 0xff),
            "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09"
            "da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87" },
        { "A.3", QByteArray(22, '\x0b'), {}, {},
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8" },
    };
    for (const auto& c : rfc5869) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = hex(c.expected);
        // hkdf takes salt, info and then the secret, while the table lists the secret first.
        EXPECT_EQ(CompanionCrypto::hkdf("SHA256", c.salt, c.info, c.secret, expected.size()).toHex(), expected.toHex());
    }

    // The session form against extract-and-expand written out with HMAC-SHA-512.
    const QByteArray secret = hex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    // The extract step uses the salt as the HMAC key and the secret as the message; hash() takes
    // the message first.
    const QByteArray prk = QMessageAuthenticationCode::hash(secret, "Pair-Verify-Encrypt-Salt", QCryptographicHash::Sha512);
    // The first block of the expansion is the HMAC of the info followed by the byte 1. It has 64
    // bytes, so the 32 needed come from this block alone.
    const QByteArray okm = QMessageAuthenticationCode::hash("Pair-Verify-Encrypt-Info\x01", prk, QCryptographicHash::Sha512).left(32);
    EXPECT_EQ(CompanionCrypto::hkdf(QStringLiteral("Pair-Verify-Encrypt-Salt"), QStringLiteral("Pair-Verify-Encrypt-Info"), secret).toHex(),
        okm.toHex());
}

TEST(CompanionCrypto, hashesAndMakesNonces)
{
    EXPECT_EQ(CompanionCrypto::sha512({ "abc" }).toHex(),
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // The parts are hashed as one run of bytes without separators, so where they are split makes
    // no difference and an empty part adds nothing.
    EXPECT_EQ(CompanionCrypto::sha512({ "a", "", "bc" }), CompanionCrypto::sha512({ "abc" }));
    // The counter fills the first eight bytes with its low byte first, and four zero bytes
    // complete the 12.
    EXPECT_EQ(CompanionCrypto::counterNonce(5).toHex(), "050000000000000000000000");
    EXPECT_EQ(CompanionCrypto::counterNonce(0x0102030405060708).toHex(), "080706050403020100000000");
    // A label stands at the end instead: eight characters get four zero bytes in front. Twelve
    // fill the nonce exactly, and of a longer label the first twelve are kept.
    EXPECT_EQ(CompanionCrypto::labelNonce("PS-Msg05").toHex(), "00000000" + QByteArray("PS-Msg05").toHex());
    EXPECT_EQ(CompanionCrypto::labelNonce("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
    EXPECT_EQ(CompanionCrypto::labelNonce("ABCDEFGHIJKLMN"), "ABCDEFGHIJKL");
    EXPECT_TRUE(CompanionCrypto::randomBytes(0).isEmpty());
    EXPECT_EQ(CompanionCrypto::randomBytes(32).size(), 32);
    // Two honest draws of 32 bytes are equal with a chance of 1 in 2^256, so equality would mean
    // that the source repeats itself.
    EXPECT_NE(CompanionCrypto::randomBytes(32), CompanionCrypto::randomBytes(32));
}
