/*
 * Proves a saved pairing again on a new connection and derives its session keys. run() sends a
 * fresh X25519 public key in M1; readM2() computes the shared secret and checks the Apple TV's
 * signature against the saved key; m3() answers with this Mac's own signature. The Agreement
 * carries the results of M2 on to M3 and to the final keys. Encryption is switched on only after
 * M4 has arrived without an error item.
 */
#include "MacKit/Companion/CompanionPairVerify.h"

#include "MacKit/Companion/CompanionCrypto.h"
#include "MacKit/Companion/CompanionPairSetup.h"

namespace tandrel::CompanionPairVerify {

namespace {

using Frame = CompanionConnection::Frame;
using TLV8::Tag;

// Any error item here means the Apple TV has forgotten this Mac, whatever its code says.
TLV8::Record readVerifyRecord(const OPACK::Dict& answer, const QString& step)
{
    try {
        return readPairingRecord(answer, step);
    } catch (const CompanionError& error) {
        // An answer with no readable record is a protocol error and passes unchanged, so that a
        // garbled reply does not tell the person to pair again.
        if (error.kind() != CompanionError::Kind::pairingFailed)
            throw;
        throw CompanionError::pairingFailed(QStringLiteral(
            "The Apple TV no longer accepts this Mac's pairing (it may have been removed in its settings). Pair again."));
    }
}

OPACK::Dict m1(const QByteArray& clientPublic)
{
    const QByteArray record = TLV8::encode({ { Tag::seqNo, QByteArray(1, '\x01') }, { Tag::publicKey, clientPublic } });
    return { { QStringLiteral("_pd"), OPACK::data(record) }, { QStringLiteral("_auTy"), OPACK(4) } };
}

// What M2 yields for later: the Apple TV's one-time public key to sign, the raw secret for the
// session keys, and the key that seals M2 and M3.
struct Agreement {
    QByteArray serverPublic;
    QByteArray shared;
    QByteArray verifyKey;
};

// Checks M2's sealed identity against the saved one.
Agreement readM2(const TLV8::Record& m2, const CompanionCrypto::Ephemeral& ephemeral, const QByteArray& clientPublic,
    const CompanionCredentials& credentials)
{
    const auto serverPublic = m2[Tag::publicKey];
    const auto sealed = m2[Tag::encryptedData];
    if (!serverPublic || !sealed)
        throw CompanionError::protocolError(QStringLiteral("verify M2 is incomplete"));
    const QByteArray shared = ephemeral.shared(*serverPublic);
    const QByteArray verifyKey
        = CompanionCrypto::hkdf(QStringLiteral("Pair-Verify-Encrypt-Salt"), QStringLiteral("Pair-Verify-Encrypt-Info"), shared);
    const TLV8::Record sub = TLV8::decode(
        CompanionCrypto::open(*sealed, verifyKey, CompanionCrypto::labelNonce(QStringLiteral("PV-Msg02")), {}));
    const auto id = sub[Tag::identifier];
    const auto signature = sub[Tag::signature];
    if (!id || !signature)
        throw CompanionError::protocolError(QStringLiteral("verify M2 has no identity"));
    // Compared before the signature, so that another Apple TV gets its own message instead of a
    // general failure.
    if (*id != credentials.deviceID)
        throw CompanionError::pairingFailed(
            QStringLiteral("A different Apple TV answered than the one this Mac paired with. Pair again."));
    // The key comes from the saved credentials, not from the message. The signed bytes include
    // both one-time public keys, so a signature recorded from an earlier exchange does not fit
    // this one.
    if (!CompanionCrypto::verify(*signature, *serverPublic + *id + clientPublic, credentials.deviceKey))
        throw CompanionError::pairingFailed(QStringLiteral("The Apple TV's identity did not check out. Pair again."));
    return { *serverPublic, shared, verifyKey };
}

OPACK::Dict m3(const Agreement& agreement, const QByteArray& clientPublic, const CompanionCredentials& credentials)
{
    // Mirrors the Apple TV's signature: the signer's one-time key comes first, then its id, then
    // the other side's key.
    const QByteArray signature
        = CompanionCrypto::sign(clientPublic + credentials.clientID + agreement.serverPublic, credentials.clientSecret);
    const QByteArray sub = TLV8::encode({ { Tag::identifier, credentials.clientID }, { Tag::signature, signature } });
    const QByteArray sealed
        = CompanionCrypto::seal(sub, agreement.verifyKey, CompanionCrypto::labelNonce(QStringLiteral("PV-Msg03")), {});
    const QByteArray record = TLV8::encode({ { Tag::seqNo, QByteArray(1, '\x03') }, { Tag::encryptedData, sealed } });
    return { { QStringLiteral("_pd"), OPACK::data(record) } };
}

} // namespace

// The connection is held by reference across the waits and must outlive the task; the credentials
// are the coroutine's own copy.
QCoro::Task<void> run(CompanionConnection& connection, CompanionCredentials credentials)
{
    const CompanionCrypto::Ephemeral ephemeral;
    const QByteArray clientPublic = ephemeral.publicKey();
    QCoro::Task<OPACK::Dict> exchangingM1 = connection.exchangeAuth(Frame::pvStart, m1(clientPublic));
    const OPACK::Dict m2 = co_await std::move(exchangingM1);
    const Agreement agreement = readM2(readVerifyRecord(m2, QStringLiteral("verify M2")), ephemeral, clientPublic, credentials);

    QCoro::Task<OPACK::Dict> exchangingM3 = connection.exchangeAuth(Frame::pvNext, m3(agreement, clientPublic, credentials));
    const OPACK::Dict m4 = co_await std::move(exchangingM3);
    // Called for its check alone: it throws if M4 carries an error, and the record is dropped.
    readVerifyRecord(m4, QStringLiteral("verify M4"));

    // One shared secret gives two different 32-byte keys because the info texts differ. M3 and M4
    // still travel in plain frames, so switching any earlier would break them.
    connection.enableEncryption(CompanionCrypto::hkdf("SHA512", QByteArrayView(), "ClientEncrypt-main", agreement.shared, 32),
        CompanionCrypto::hkdf("SHA512", QByteArrayView(), "ServerEncrypt-main", agreement.shared, 32));
}

} // namespace tandrel::CompanionPairVerify
