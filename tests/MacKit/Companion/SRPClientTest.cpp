/*
 * Runs the client half of the SRP key exchange against independent references: OpenSSL's copy of
 * the prime, the worked example in RFC 5054, and a fake server that does the other half. SRPCore
 * is checked value by value with the RFC's group and SHA-1. SRPClient is checked as a whole:
 * process takes the code, the salt and the server's public value, and its result goes to the
 * server's check, which must return the proof the client predicted.
 */
#include "MacKit/Companion/SRPClient.h"

#include "FakeAppleTV/FakeSRPServer.h"
#include "MacKit/Companion/CompanionTransport.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>

using namespace tandrel;

namespace {

// Hashes the parts one after another, so the result equals the hash of their concatenation.
// SRPCore takes it as its hash argument.
QByteArray sha1(std::initializer_list<QByteArrayView> parts)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr);
    for (QByteArrayView part : parts)
        EVP_DigestUpdate(ctx.get(), part.data(), size_t(part.size()));
    // A SHA-1 digest is 20 bytes. EVP_DigestFinal_ex is told no buffer size, so the array needs
    // its full length before the call.
    QByteArray out(20, '\0');
    EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), nullptr);
    return out;
}

BigUInt hexValue(const char* text) { return *BigUInt::fromHex(QString::fromLatin1(text)); }

// RFC 5054, Appendix B: the 1024-bit group with SHA-1.
namespace rfc5054 {
const char* const N = "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C9C256576D674DF7496EA81D3383B4813D692C6E0"
                      "E0D5D8E250B98BE48E495C1D6089DAD15DC7D7B46154D6B6CE8EF4AD69B15D4982559B297BCF1885C529F566660E57"
                      "EC68EDBC3C05726CC02FD4CBF4976EAA9AFD5138FE8376435B9FC61D2FC0EB06E3";
const char* const salt = "BEB25379D1A8581EB5A727673A2441EE";
const char* const k = "7556AA045AEF2CDD07ABAF0F665C3E818913186F";
const char* const x = "94B7555AABE9127CC58CCF4993DB6CF84D16C124";
const char* const v = "7E273DE8696FFC4F4E337D05B4B375BEB0DDE1569E8FA00A9886D8129BADA1F1822223CA1A605B530E379BA4729FDC59"
                      "F105B4787E5186F5C671085A1447B52A48CF1970B4FB6F8400BBF4CEBFBB168152E08AB5EA53D15C1AFF87B2B9DA6E04"
                      "E058AD51CC72BFC9033B564E26480D78E955A5E29E7AB245DB2BE315E2099AFB";
const char* const a = "60975527035CF2AD1989806F0407210BC81EDC04E2762A56AFD529DDDA2D4393";
const char* const A = "61D5E490F6F1B79547B0704C436F523DD0E560F0C64115BB72557EC44352E8903211C04692272D8B2D1A5358A2CF1B6E"
                      "0BFCF99F921530EC8E39356179EAE45E42BA92AEACED825171E1E8B9AF6D9C03E1327F44BE087EF06530E69F66615261"
                      "EEF54073CA11CF5858F0EDFDFE15EFEAB349EF5D76988A3672FAC47B0769447B";
const char* const B = "BD0C61512C692C0CB6D041FA01BB152D4916A1E77AF46AE105393011BAF38964DC46A0670DD125B95A981652236F99D9"
                      "B681CBF87837EC996C6DA04453728610D0C6DDB58B318885D7D82C7F8DEB75CE7BD4FBAA37089E6F9C6059F388838E7A"
                      "00030B331EB76840910440B1B27AAEAEEB4012B7D7665238A8E3FB004B117B58";
const char* const u = "CE38B9593487DA98554ED47D70A7AE5F462EF019";
const char* const S = "B0DC82BABCF30674AE450C0287745E7990A3381F63B387AAF271A10D233861E359B48220F7C4693C9AE12B0A6F67809F"
                      "0876E2D013800D6C41BB59B6D5979B5C00A172B4A2A5903A0BDCAF8A709585EB2AFAFA8F3499B200210DCC1F10EB3394"
                      "3CD67FC88A2F39A4BE5BEC4EC0A3212DC346D7E474B29EDE8A469FFECA686E5A";
} // namespace rfc5054

const QByteArray secret = QByteArray::fromHex("a1bffb08c0beebc8e35418727932fc267e3d62d26239496ddbe7a2b8670d8ac0");
// Found once by search: g^a mod N of this secret has a zero top byte.
const QByteArray shortPublicSecret = QByteArray::fromHex("111111111111111111111111111111111111111111111111111111110000005d");

const CompanionError invalidValue = CompanionError::pairingFailed("The Apple TV sent an invalid pairing value. Try pairing again.");

// Returns the error that process throws for this server value. If nothing is thrown, it records a
// failure and returns a different error, so the caller's comparison fails too and prints its case
// name.
CompanionError processFailure(const QByteArray& serverPublic)
{
    try {
        SRPClient(secret).process("1234", "salt", serverPublic);
    } catch (const CompanionError& error) {
        return error;
    }
    ADD_FAILURE() << "the value was accepted";
    return CompanionError::notPaired();
}

} // namespace

TEST(SRPClient, thePairingGroup)
{
    const QByteArray N = SRPClient::N().bytes();
    EXPECT_EQ(N.size(), 384);
    EXPECT_EQ(N.left(16).toHex().toUpper(), "FFFFFFFFFFFFFFFFC90FDAA22168C234");
    EXPECT_EQ(N.right(12).toHex().toUpper(), "A93AD2CAFFFFFFFFFFFFFFFF");
    std::unique_ptr<BIGNUM, decltype(&BN_free)> prime(BN_get_rfc3526_prime_3072(nullptr), BN_free);
    // BN_num_bytes leaves out leading zeros. The prime's top byte is FF, so the array comes to
    // 3072 / 8 = 384 bytes, as expected above.
    QByteArray expected(BN_num_bytes(prime.get()), '\0');
    BN_bn2bin(prime.get(), reinterpret_cast<unsigned char*>(expected.data()));
    EXPECT_EQ(N, expected);
    EXPECT_EQ(SRPClient::g().limbs(), std::vector<BigUInt::Limb>({ 5 }));
    EXPECT_EQ(SRPClient::user, "Pair-Setup");
}

TEST(SRPClient, theCoreReproducesRFC5054)
{
    // The RFC's example uses generator 2 and user alice, not the 5 and Pair-Setup of the pairing
    // group, so it goes through SRPCore, which takes them as arguments.
    const SRPCore core(hexValue(rfc5054::N), BigUInt(quint64(2)), "alice", sha1);
    const QByteArray salt = QByteArray::fromHex(rfc5054::salt);
    const BigUInt a = hexValue(rfc5054::a);
    const BigUInt B = hexValue(rfc5054::B);

    // Values are compared in the order they are derived, so the first failing line shows which
    // step went wrong. The last step needs a, B, x and u together.
    EXPECT_EQ(core.multiplier(), hexValue(rfc5054::k));
    const BigUInt x = core.passwordKey(salt, "password123");
    EXPECT_EQ(x, hexValue(rfc5054::x));
    EXPECT_EQ(core.verifier(x), hexValue(rfc5054::v));
    const BigUInt A = core.publicValue(a);
    EXPECT_EQ(A, hexValue(rfc5054::A));
    const BigUInt u = core.scrambler(A, B);
    EXPECT_EQ(u, hexValue(rfc5054::u));
    EXPECT_EQ(core.premaster(a, B, x, u), hexValue(rfc5054::S));
}

TEST(SRPClient, agreesWithTheAppleTVsServer)
{
    fake::FakeSRPServer server("1234");
    const SRPClient client(secret);
    const SRPClient::Result result = client.process("1234", server.salt(), server.publicKey());
    EXPECT_EQ(result.publicKey, client.A().bytes());
    EXPECT_EQ(result.proof.size(), 64);
    // check returns the server's own proof when it accepts the client's, and nullopt otherwise. A
    // match with expectedServerProof shows that the client can verify the server in return.
    EXPECT_EQ(server.check(result.publicKey, result.proof), result.expectedServerProof);
    EXPECT_EQ(server.sessionKey(), result.sessionKey);

    // The same inputs give the same result; another code changes every part of it.
    EXPECT_EQ(client.process("1234", server.salt(), server.publicKey()).proof, result.proof);
    // A wrong code raises no error in process, because the client alone can't tell. It shows only
    // when the server's check refuses the proof.
    const SRPClient::Result other = client.process("4321", server.salt(), server.publicKey());
    EXPECT_NE(other.proof, result.proof);
    EXPECT_NE(other.sessionKey, result.sessionKey);
    EXPECT_NE(other.expectedServerProof, result.expectedServerProof);
    EXPECT_EQ(server.check(other.publicKey, other.proof), std::nullopt);
}

TEST(SRPClient, refusesAnInvalidServerValue)
{
    // SRP requires the client to stop when B is zero modulo N, and each of these values is:
    // nothing at all, 0, N and 2N. N starts with FF, so 2N takes 385 bytes, but N itself has the
    // normal length and only its value gives it away.
    const struct {
        const char* name;
        QByteArray B;
    } cases[] = {
        { "empty", {} },
        { "all zero", QByteArray(384, '\0') },
        { "N itself", SRPClient::N().bytes() },
        { "twice N", (SRPClient::N() + SRPClient::N()).bytes() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(processFailure(c.B), invalidValue) << c.name;
}

TEST(SRPClient, leadingZeroBytesOfBChangeNothing)
{
    fake::FakeSRPServer server("1234");
    const SRPClient client(secret);
    const QByteArray B = server.publicKey();
    const SRPClient::Result plain = client.process("1234", server.salt(), B);
    // Three leading zeros make the array longer but leave the number unchanged. Equal proofs mean
    // that B is hashed in one fixed form, not as the bytes that arrived.
    const SRPClient::Result padded = client.process("1234", server.salt(), QByteArray(3, '\0') + B);
    EXPECT_EQ(padded.proof, plain.proof);
    EXPECT_EQ(padded.sessionKey, plain.sessionKey);
}

TEST(SRPClient, aShortPublicValueIsSentShortAndPaddedInsideU)
{
    const SRPClient client(shortPublicSecret);
    // The test proves something only if A really is short. With a zero top byte it has at most 383
    // of the 384 bytes; a full-length value stops the test here.
    ASSERT_LT(client.A().bytes().size(), 384);
    fake::FakeSRPServer server("1234");
    const SRPClient::Result result = client.process("1234", server.salt(), server.publicKey());
    EXPECT_EQ(result.publicKey.size(), client.A().bytes().size());
    // The server hashes PAD(A) into u; had the client hashed A unpadded, the proofs would differ.
    EXPECT_EQ(server.check(result.publicKey, result.proof), result.expectedServerProof);
}
