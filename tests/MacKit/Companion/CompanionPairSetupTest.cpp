/*
 * Runs Companion pairing against a simulated Apple TV, from the first frame to credentials that a
 * later connection can use. The fixture drives a whole pairing, and the tests then compare both
 * ends: what the simulated side received and what the caller got back. Failures are provoked by
 * switching a fault on in the simulated side, pairing again and comparing the error, so a fault
 * has to be off again before the next case. The last test needs no connection and covers only how
 * credentials are stored as JSON.
 */
#include "MacKit/Companion/CompanionPairSetup.h"

#include "CompanionFailure.h"
#include "MacKit/Companion/CompanionPairVerify.h"
#include "PairingFixture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QUuid>

using namespace tandrel;
using Step = fake::FakePairing::Step;

namespace {

// Found once by search: g^a mod N of this secret has a zero top byte.
const QByteArray shortPublicSecret = QByteArray::fromHex("111111111111111111111111111111111111111111111111111111110000005d");

const QString wrongCode = "That code didn't match. Pair again and enter the code the Apple TV shows now.";

class PairSetup : public PairingFixture {
protected:
    // pair() hands back finished credentials rather than a task, so failure() can't take it and
    // the catch is repeated here. If pairing succeeds, the test is marked as failed and
    // notPaired() only fills the return value.
    CompanionError pairingFailure(const QString& pin = "1234")
    {
        try {
            pair(pin);
        } catch (const CompanionError& error) {
            return error;
        }
        ADD_FAILURE() << "pairing succeeded";
        return CompanionError::notPaired();
    }
};

} // namespace

TEST_F(PairSetup, aFullPairingGivesCredentialsThatPassVerify)
{
    const CompanionCredentials credentials = pair();

    const fake::FakeAppleTV::Frame m1 = appleTV.frames().at(0);
    EXPECT_EQ(m1.type, 0x03);
    // Two items of tag, length and value: 00 01 00, then 06 01 01.
    EXPECT_EQ(sent(0)["_pd"].bytes.toHex(), "000100060101");
    EXPECT_EQ(sent(0)["_pwTy"].integer, 1);
    EXPECT_EQ(sent(0).entries.size(), 2);
    EXPECT_EQ(pairing.signedSetupPayload().size(), 100);
    EXPECT_TRUE(pairing.setupSignatureValid());
    // Has to stop the test when it fails, because the next lines read element 0.
    ASSERT_EQ(pairing.controllers().size(), 1);
    EXPECT_EQ(pairing.controllers()[0].name, "Studio Mac");
    EXPECT_EQ(pairing.controllers()[0].id, credentials.clientID);

    EXPECT_EQ(credentials.deviceKey, pairing.publicKey());
    EXPECT_EQ(credentials.deviceID, pairing.identifier());
    EXPECT_EQ(credentials.clientSecret.size(), 32);
    const QString clientID = QString::fromUtf8(credentials.clientID);
    // 36 characters are 32 hex digits and 4 hyphens, so the UUID is written without braces.
    EXPECT_EQ(clientID.size(), 36);
    EXPECT_EQ(clientID, clientID.toUpper());
    EXPECT_FALSE(QUuid::fromString(clientID).isNull());

    // The proof that the credentials work is a fresh connection that has nothing but them to go
    // on.
    std::shared_ptr<CompanionConnection> next = connect();
    awaitTask(CompanionPairVerify::run(*next, credentials));
    EXPECT_TRUE(next->isEncrypted());
}

TEST_F(PairSetup, aPublicValueWithAZeroTopByteStillPairs)
{
    // The secret is passed in because a random one would give a zero top byte only about once in
    // 256 runs. Both sides must treat that byte alike or their proofs differ.
    CompanionPairSetup setup(connect(), shortPublicSecret);
    awaitTask(setup.start());
    awaitTask(setup.finish("1234", "Studio Mac"));
    EXPECT_EQ(pairing.completedSetups(), 1);
}

TEST_F(PairSetup, theAppleTVsErrorCodesGiveTheirSentences)
{
    const struct {
        const char* name;
        Step step;
        // With no code the error item is sent empty, which is reported as error 0.
        std::optional<quint8> code;
        QString text;
    } cases[] = {
        { "2 at M2", Step::M2, 2, wrongCode },
        { "3 at M2", Step::M2, 3, "The Apple TV asked to wait before pairing again. Try again in a minute." },
        { "4 at M2", Step::M2, 4, "The Apple TV can't pair with more devices. Remove an old one in its Settings (Remotes and Devices) and try again." },
        { "6 at M4", Step::M4, 6, "The Apple TV is busy pairing with another device. Try again in a minute." },
        { "7 at M6", Step::M6, 7, "The Apple TV is pairing with something else right now. Try again in a minute." },
        { "5 at M2", Step::M2, 5, "The Apple TV refused to pair (error 5). Pair again." },
        { "empty at M4", Step::M4, std::nullopt, "The Apple TV refused to pair (error 0). Pair again." },
    };
    for (const auto& c : cases) {
        pairing.failAt(c.step, c.code);
        EXPECT_EQ(pairingFailure(), CompanionError::pairingFailed(c.text)) << c.name;
        // A failure left set would also hit the next row: one at M2 would end the pairing before
        // M4 is reached.
        pairing.clearFailures();
    }
}

TEST_F(PairSetup, faultsOfTheAnswersGiveTheirSentences)
{
    const struct {
        const char* name;
        // Points at one bool of the simulated pairing, so a row can name the fault it switches on
        // and the loop can set it through pairing.*c.knob.
        bool fake::FakePairing::*knob;
        CompanionError error;
    } cases[] = {
        { "pairing data as text", &fake::FakePairing::pairingDataAsText,
            CompanionError::protocolError("no pairing data in M2") },
        { "a wrong server proof", &fake::FakePairing::wrongServerProof,
            CompanionError::pairingFailed("The Apple TV could not prove it saw the same code. Pair again.") },
        { "a bad M6 signature", &fake::FakePairing::badSetupSignature,
            CompanionError::pairingFailed("The Apple TV's pairing signature did not check out. Pair again.") },
        { "M6 without its key", &fake::FakePairing::setupWithoutKey,
            CompanionError::protocolError("M6 is missing the Apple TV's key") },
    };
    for (const auto& c : cases) {
        pairing.*c.knob = true;
        EXPECT_EQ(pairingFailure(), c.error) << c.name;
        pairing.*c.knob = false;
    }
    // The rows compare error values; this checks the sentence that a protocol error's detail is
    // wrapped in.
    EXPECT_EQ(CompanionError::protocolError("no pairing data in M2").errorDescription(),
        "The Apple TV answered in an unexpected way (no pairing data in M2).");
}

TEST_F(PairSetup, aWrongCodeIsRefusedByTheAppleTV)
{
    // No failure is forced here: the two sides really hold different codes, 4321 and 1234, and the
    // refusal comes from that.
    pairing.setCode("4321");
    EXPECT_EQ(pairingFailure("1234"), CompanionError::pairingFailed(wrongCode));
    EXPECT_TRUE(pairing.controllers().isEmpty());
}

TEST_F(PairSetup, finishBeforeStartSendsNothing)
{
    CompanionPairSetup setup(connect());
    EXPECT_EQ(failure(setup.finish("1234", "Mac")), CompanionError::pairingFailed("Pairing was not started."));
    // Lets anything already queued arrive first; otherwise the list could be empty just because it
    // was read too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(appleTV.received().isEmpty());
}

TEST_F(PairSetup, twoPairingsMakeTwoIdentities)
{
    const CompanionCredentials first = pair();
    const CompanionCredentials second = pair();
    EXPECT_NE(first.clientID, second.clientID);
    EXPECT_NE(first.clientSecret, second.clientSecret);
    EXPECT_EQ(first.deviceID, second.deviceID);
}

TEST(CompanionCredentials, roundTripsThroughJSON)
{
    // 0xfe never occurs in UTF-8, so such key bytes can't be stored as plain text. The fields are
    // Base64: the 9 bytes of DEVICE-ID become 12 characters.
    const CompanionCredentials credentials { QByteArray(32, '\x01'), "DEVICE-ID", QByteArray(32, '\xfe'), "CLIENT" };
    const QJsonObject json = credentials.toJSON();
    EXPECT_EQ(json["deviceID"].toString(), "REVWSUNFLUlE");
    EXPECT_EQ(json["clientID"].toString(), "Q0xJRU5U");
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    EXPECT_EQ(CompanionCredentials::fromJSON(reread), credentials);

    // An unknown field is ignored, but a missing one or one of the wrong type gives no credentials
    // at all, not partly filled ones.
    QJsonObject withExtra = json;
    withExtra["other"] = 1;
    EXPECT_EQ(CompanionCredentials::fromJSON(withExtra), credentials);
    QJsonObject missing = json;
    missing.remove("clientID");
    EXPECT_EQ(CompanionCredentials::fromJSON(missing), std::nullopt);
    QJsonObject notText = json;
    notText["deviceKey"] = 5;
    EXPECT_EQ(CompanionCredentials::fromJSON(notText), std::nullopt);
}
