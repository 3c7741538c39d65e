/*
 * Checks how an already paired Mac proves itself on a new connection and turns on encryption.
 * Every test starts with a full pairing, whose credentials the verify runs then use, so the
 * simulated Apple TV has frames on record before the part under test begins.
 */
#include "MacKit/Companion/CompanionPairVerify.h"

#include "CompanionFailure.h"
#include "PairingFixture.h"

using namespace tandrel;
using Step = fake::FakePairing::Step;

namespace {

const CompanionError noLongerAccepted = CompanionError::pairingFailed(
    "The Apple TV no longer accepts this Mac's pairing (it may have been removed in its settings). Pair again.");

class PairVerify : public PairingFixture {
protected:
    void SetUp() override { credentials = pair(); }

    // Uses a new connection for each attempt and also checks that a failed verify leaves it
    // unencrypted.
    CompanionError verifyFailure()
    {
        std::shared_ptr<CompanionConnection> connection = connect();
        const CompanionError error = failure(CompanionPairVerify::run(*connection, credentials));
        EXPECT_FALSE(connection->isEncrypted());
        return error;
    }

    CompanionCredentials credentials;
};

} // namespace

TEST_F(PairVerify, sendsItsKeyAndSealsTheConnectionFromCounterZero)
{
    std::shared_ptr<CompanionConnection> connection = connect();
    // The pairing in SetUp has already sent frames, so this is the index of the first one verify
    // will send.
    const int first = int(appleTV.frames().size());
    awaitTask(CompanionPairVerify::run(*connection, credentials));

    EXPECT_EQ(appleTV.frames().at(first).type, 0x05);
    const fake::Value m1 = sent(first);
    EXPECT_EQ(m1["_auTy"].integer, 4);
    EXPECT_EQ(m1.entries.size(), 2);
    const QByteArray record = m1["_pd"].bytes;
    ASSERT_EQ(record.size(), 5 + 32);
    // Tag 06 with the one byte 01, then tag 03 with length 0x20, which is the 32 bytes that
    // follow.
    EXPECT_EQ(record.left(5).toHex(), "0601010320");
    EXPECT_EQ(appleTV.frames().at(first + 1).type, 0x06);
    EXPECT_EQ(sent(first + 1).entries.size(), 1);

    awaitTask(connection->request("_systemInfo", {}));
    const fake::FakeAppleTV::Frame request = appleTV.frames().last();
    EXPECT_TRUE(request.sealed);
    // The verify frames don't count: the first sealed frame starts at zero.
    EXPECT_EQ(request.counter, 0u);
    EXPECT_EQ(fake::decode(request.payload)["_i"].text, "_systemInfo");

    const auto keys = pairing.sessionKeys();
    ASSERT_TRUE(keys);
    // With a key for each direction, equal counters in the two directions never meet under one
    // key.
    EXPECT_NE(keys->deviceOutput, keys->deviceInput);
    EXPECT_NE(keys->verify, keys->deviceOutput);
    EXPECT_NE(keys->verify, keys->deviceInput);
}

TEST_F(PairVerify, anyErrorItemMeansTheAppleTVForgotThisMac)
{
    const struct {
        const char* name;
        Step step;
        std::optional<quint8> code;
    } cases[] = {
        { "code 2 at M2, not the wrong-code text", Step::verifyM2, 2 },
        { "code 6 at M4", Step::verifyM4, 6 },
        { "an empty item at M2", Step::verifyM2, std::nullopt },
    };
    for (const auto& c : cases) {
        pairing.failAt(c.step, c.code);
        EXPECT_EQ(verifyFailure(), noLongerAccepted) << c.name;
        pairing.clearFailures();
    }
    // No failure is forced now; the Apple TV really lacks this controller. It comes last because
    // the credentials are useless afterwards.
    pairing.removeController(credentials.clientID);
    EXPECT_EQ(verifyFailure(), noLongerAccepted) << "a removed controller";
}

TEST_F(PairVerify, checksTheAppleTVsIdentity)
{
    pairing.impostor = true;
    EXPECT_EQ(verifyFailure(),
        CompanionError::pairingFailed("A different Apple TV answered than the one this Mac paired with. Pair again."));
    // Switched off so that the next error can come only from the bad signature.
    pairing.impostor = false;
    pairing.badVerifySignature = true;
    EXPECT_EQ(verifyFailure(), CompanionError::pairingFailed("The Apple TV's identity did not check out. Pair again."));
}
