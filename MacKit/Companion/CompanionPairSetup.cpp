/*
 * Runs the pairing exchange that turns the code on the Apple TV's screen into saved credentials.
 * start() sends M1 and keeps the salt and public key from M2; finish() needs both to compute the
 * SRP proof for M3, checks the Apple TV's proof in M4, then trades long-term identities in M5 and
 * M6. Each answer passes through readPairingRecord() first, so an error item ends the exchange
 * before its other items are looked at. The SRP session key ties the second half to the first: the
 * sealing key and both signature prefixes are derived from it.
 */
#include "MacKit/Companion/CompanionPairSetup.h"

#include "DeviceBridge/Async/Worker.h"
#include "MacKit/Companion/CompanionCrypto.h"
#include "MacKit/Companion/SRPClient.h"

#include <QRandomGenerator>
#include <QUuid>

namespace tandrel {

namespace {

using Frame = CompanionConnection::Frame;
using TLV8::Tag;

constexpr qsizetype secretSize = 32;

OPACK::Dict envelope(const QByteArray& record)
{
    return { { QStringLiteral("_pd"), OPACK::data(record) }, { QStringLiteral("_pwTy"), OPACK(1) } };
}

QByteArray state(quint8 number) { return QByteArray(1, char(number)); }

OPACK::Dict m1() { return envelope(TLV8::encode({ { Tag::method, state(0) }, { Tag::seqNo, state(1) } })); }

OPACK::Dict m3(const SRPClient::Result& srp)
{
    return envelope(TLV8::encode({ { Tag::seqNo, state(3) }, { Tag::publicKey, srp.publicKey }, { Tag::proof, srp.proof } }));
}

// Only a side that worked from the same code can produce the expected proof. A missing proof is a
// malformed answer, a different one a failed pairing.
void checkServerProof(const TLV8::Record& m4, const QByteArray& expected)
{
    const auto proof = m4[Tag::proof];
    if (!proof)
        throw CompanionError::protocolError(QStringLiteral("M4 has no proof"));
    if (*proof != expected)
        throw CompanionError::pairingFailed(QStringLiteral("The Apple TV could not prove it saw the same code. Pair again."));
}

// M5 and M6 are sealed under this same key, so their nonce labels must differ.
QByteArray setupKey(const QByteArray& K)
{
    return CompanionCrypto::hkdf(QStringLiteral("Pair-Setup-Encrypt-Salt"), QStringLiteral("Pair-Setup-Encrypt-Info"), K);
}

// This Mac's new long-term identity for the one Apple TV.
struct Identity {
    CompanionCrypto::SigningKey key;
    QByteArray id;
};

Identity newIdentity()
{
    return { CompanionCrypto::newSigningKey(), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8() };
}

// The signature covers the derived prefix, then the id, then the public key, in that order; the
// receiver has to join the same bytes. The prefix depends on the session key, so the signature
// holds for this pairing alone.
OPACK::Dict m5(const QByteArray& K, const Identity& identity, const QString& name)
{
    const QByteArray signValue = CompanionCrypto::hkdf(
        QStringLiteral("Pair-Setup-Controller-Sign-Salt"), QStringLiteral("Pair-Setup-Controller-Sign-Info"), K);
    const QByteArray signature = CompanionCrypto::sign(signValue + identity.id + identity.key.publicKey, identity.key.secret);
    const QByteArray sub = TLV8::encode({
        { Tag::identifier, identity.id },
        { Tag::publicKey, identity.key.publicKey },
        { Tag::signature, signature },
        { Tag::name, OPACK::dict({ { QStringLiteral("name"), OPACK(name) } }).encoded() },
    });
    const QByteArray sealed = CompanionCrypto::seal(sub, setupKey(K), CompanionCrypto::labelNonce(QStringLiteral("PS-Msg05")), {});
    return envelope(TLV8::encode({ { Tag::seqNo, state(5) }, { Tag::encryptedData, sealed } }));
}

// Opens M6 and checks that the Apple TV signed its id and key with the secret half of that very
// key, over a prefix with its own salt and info. Only then are the key and id returned for saving.
CompanionCredentials credentials(const TLV8::Record& m6, const QByteArray& K, const Identity& identity)
{
    const auto sealed = m6[Tag::encryptedData];
    if (!sealed)
        throw CompanionError::protocolError(QStringLiteral("M6 has no encrypted data"));
    const TLV8::Record sub = TLV8::decode(
        CompanionCrypto::open(*sealed, setupKey(K), CompanionCrypto::labelNonce(QStringLiteral("PS-Msg06")), {}));
    const auto id = sub[Tag::identifier];
    const auto key = sub[Tag::publicKey];
    const auto signature = sub[Tag::signature];
    if (!id || !key || !signature)
        throw CompanionError::protocolError(QStringLiteral("M6 is missing the Apple TV's key"));
    const QByteArray signValue = CompanionCrypto::hkdf(
        QStringLiteral("Pair-Setup-Accessory-Sign-Salt"), QStringLiteral("Pair-Setup-Accessory-Sign-Info"), K);
    if (!CompanionCrypto::verify(*signature, signValue + *id + *key, *key))
        throw CompanionError::pairingFailed(QStringLiteral("The Apple TV's pairing signature did not check out. Pair again."));
    // All four are byte arrays, so the order alone tells the Apple TV's key and id from this Mac's
    // secret and id.
    return { *key, *id, identity.key.secret, identity.id };
}

} // namespace

QString pairingErrorText(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("That code didn't match. Pair again and enter the code the Apple TV shows now.");
    case 3:
        return QStringLiteral("The Apple TV asked to wait before pairing again. Try again in a minute.");
    case 4:
        return QStringLiteral("The Apple TV can't pair with more devices. Remove an old one in its Settings (Remotes and Devices) and try again.");
    case 6:
        return QStringLiteral("The Apple TV is busy pairing with another device. Try again in a minute.");
    case 7:
        return QStringLiteral("The Apple TV is pairing with something else right now. Try again in a minute.");
    default:
        return QStringLiteral("The Apple TV refused to pair (error %1). Pair again.").arg(code);
    }
}

TLV8::Record readPairingRecord(const OPACK::Dict& answer, const QString& step)
{
    const auto found = answer.find(QStringLiteral("_pd"));
    // An answer without the entry and one whose entry is not data both end up empty here and are
    // reported alike.
    const auto data = found == answer.end() ? std::nullopt : found->second.dataValue();
    if (!data)
        throw CompanionError::protocolError(QStringLiteral("no pairing data in ") + step);
    TLV8::Record record = TLV8::decode(*data);
    if (const auto error = record[Tag::error])
        throw CompanionError::pairingFailed(pairingErrorText(error->isEmpty() ? 0 : quint8(error->at(0))));
    return record;
}

CompanionPairSetup::CompanionPairSetup(std::shared_ptr<CompanionConnection> connection, QByteArray srpSecret)
    : m_connection(std::move(connection))
    , m_srpSecret(std::move(srpSecret))
{
    // A given secret is used as it is; only an empty one is replaced by random bytes.
    if (!m_srpSecret.isEmpty())
        return;
    m_srpSecret.resize(secretSize);
    for (char& byte : m_srpSecret)
        byte = char(QRandomGenerator::system()->generate64() & 0xFF);
}

QCoro::Task<void> CompanionPairSetup::start()
{
    QCoro::Task<OPACK::Dict> exchanging = m_connection->exchangeAuth(Frame::psStart, m1());
    const OPACK::Dict answer = co_await std::move(exchanging);
    const TLV8::Record m2 = readPairingRecord(answer, QStringLiteral("M2"));
    const auto salt = m2[Tag::salt];
    const auto serverPublic = m2[Tag::publicKey];
    if (!salt || !serverPublic)
        throw CompanionError::protocolError(QStringLiteral("M2 has no salt or key"));
    // Stored only once both items are present, so an incomplete M2 leaves the object as it was.
    m_salt = *salt;
    m_serverPublic = *serverPublic;
}

// The code and name are taken by value because the coroutine suspends while it still needs them.
// The object itself must stay alive until the task ends, since the connection is used again after
// each wait.
QCoro::Task<CompanionCredentials> CompanionPairSetup::finish(QString pin, QString name)
{
    if (m_salt.isEmpty())
        throw CompanionError::pairingFailed(QStringLiteral("Pairing was not started."));
    // The three 3072-bit powers take a while: off the event loop.
    auto computing = Async::onWorker([secret = m_srpSecret, pin, salt = m_salt, serverPublic = m_serverPublic] {
        return SRPClient(secret).process(pin, salt, serverPublic);
    });
    const SRPClient::Result srp = co_await std::move(computing);

    QCoro::Task<OPACK::Dict> exchangingM3 = m_connection->exchangeAuth(Frame::psNext, m3(srp));
    const OPACK::Dict m4 = co_await std::move(exchangingM3);
    // Must come before M5: this Mac's new identity is created and sent only after the Apple TV has
    // proved itself.
    checkServerProof(readPairingRecord(m4, QStringLiteral("M4")), srp.expectedServerProof);

    const Identity identity = newIdentity();
    QCoro::Task<OPACK::Dict> exchangingM5 = m_connection->exchangeAuth(Frame::psNext, m5(srp.sessionKey, identity, name));
    const OPACK::Dict m6 = co_await std::move(exchangingM5);
    CompanionCredentials result = credentials(readPairingRecord(m6, QStringLiteral("M6")), srp.sessionKey, identity);
    co_return result;
}

} // namespace tandrel
