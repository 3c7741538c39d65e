/*
 * Answers pairing frames for a FakeAppleTV: handle decodes a frame and passes its TLV8 record to
 * the matching step, which replies through answer. Pair-setup goes through setupStart, setupProof
 * and setupExchange over one FakeSRPServer, and a finished setup stores the controller's key in
 * m_controllers. Pair-verify goes through verifyStart and verifyFinish, which share m_verify and
 * look the device up in that list. A proof or signature that fails is answered with an error item,
 * while a sealed record that does not open throws.
 */
#include "FakeAppleTV/FakePairing.h"

#include "FakeAppleTV/FakeCrypto.h"
#include "FakeAppleTV/FakeSRPServer.h"
#include "FakeAppleTV/FakeTLV8.h"

#include <QUuid>

#include <stdexcept>

namespace tandrel::fake {

namespace {

constexpr quint8 identifierTag = 0x01, saltTag = 0x02, publicKeyTag = 0x03, proofTag = 0x04,
                 encryptedTag = 0x05, seqNo = 0x06, errorTag = 0x07, signatureTag = 0x0A, nameTag = 0x11;
constexpr quint8 setupAnswer = 0x04;
constexpr quint8 verifyAnswer = 0x06;

} // namespace

// State of one pair-verify. verifyStart replaces it as a whole, so every exchange has a new
// ephemeral key pair.
struct FakePairing::Verify {
    KeyPair ephemeral = newX25519();
    QByteArray devicePublic;
    QByteArray shared;
    QByteArray key;
};

FakePairing::FakePairing(FakeAppleTV& appleTV, QString code)
    : m_appleTV(appleTV)
    , m_code(std::move(code))
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8())
{
    const KeyPair identity = newEd25519();
    m_identity = { identity.secret, identity.publicKey };
    m_appleTV.onPairing([this](const FakeAppleTV::Frame& frame) { handle(frame); });
}

// The handler captures this, so an empty function takes its place before the object goes; the
// FakeAppleTV must outlive the pairing.
FakePairing::~FakePairing() { m_appleTV.onPairing(std::function<void(const FakeAppleTV::Frame&)>()); }

void FakePairing::removeController(const QByteArray& id)
{
    m_controllers.removeIf([&](const Controller& c) { return c.id == id; });
}

void FakePairing::answer(quint8 frameType, const QList<std::pair<quint8, QByteArray>>& items)
{
    m_appleTV.send({ frameType, encode(Value::dict({ { "_pd", Value::data(encodeTLV8(items)) } })) });
}

// Sends the error set for the step and returns true, after which the caller must stop. No map
// entry means carry on; an entry without a code sends an empty error item. Entries stay until
// clearFailures, so the step keeps failing.
bool FakePairing::failed(Step step, quint8 frameType)
{
    const auto failure = m_failures.find(step);
    if (failure == m_failures.end())
        return false;
    answer(frameType, { { errorTag, failure->has_value() ? QByteArray(1, char(**failure)) : QByteArray() } });
    return true;
}

void FakePairing::handle(const FakeAppleTV::Frame& frame)
{
    const Value message = decode(frame.payload);
    const QMap<quint8, QByteArray> record = decodeTLV8(message["_pd"].bytes);
    // Type 0x04 carries both M3 and M5, so there the sequence number chooses the step. A missing
    // number counts as 0, and a combination not listed below gets no reply.
    const int state = record.value(seqNo).isEmpty() ? 0 : quint8(record.value(seqNo)[0]);
    if (frame.type == 0x03)
        setupStart();
    else if (frame.type == 0x04 && state == 3)
        setupProof(record);
    else if (frame.type == 0x04 && state == 5)
        setupExchange(record);
    else if (frame.type == 0x05)
        verifyStart(record);
    else if (frame.type == 0x06)
        verifyFinish(record);
}

void FakePairing::setupStart()
{
    if (failed(Step::M2, setupAnswer))
        return;
    // A new server for each setup brings a new salt and key pair and drops the session key of an
    // earlier attempt.
    m_srp = std::make_unique<FakeSRPServer>(m_code);
    if (pairingDataAsText) {
        m_appleTV.send({ setupAnswer, encode(Value::dict({ { "_pd", Value::of("not data") } })) });
        return;
    }
    answer(setupAnswer, { { seqNo, "\x02" }, { saltTag, m_srp->salt() }, { publicKeyTag, m_srp->publicKey() } });
}

void FakePairing::setupProof(const QMap<quint8, QByteArray>& m3)
{
    if (failed(Step::M4, setupAnswer))
        return;
    const auto proof = m_srp ? m_srp->check(m3.value(publicKeyTag), m3.value(proofTag)) : std::nullopt;
    if (!proof) {
        answer(setupAnswer, { { seqNo, "\x04" }, { errorTag, "\x02" } });
        return;
    }
    QByteArray sent = *proof;
    // Flips one bit after the client's proof was accepted, so it is up to the device to notice the
    // mismatch.
    if (wrongServerProof)
        sent[0] = char(sent[0] ^ 1);
    answer(setupAnswer, { { seqNo, "\x04" }, { proofTag, sent } });
}

void FakePairing::setupExchange(const QMap<quint8, QByteArray>& m5)
{
    if (!m_srp || m_srp->sessionKey().isEmpty())
        throw std::runtime_error("fake Apple TV: M5 before a proven M3");
    const QByteArray K = m_srp->sessionKey();
    const QByteArray key = hkdf("Pair-Setup-Encrypt-Salt", "Pair-Setup-Encrypt-Info", K);
    const auto plain = FakeAppleTV::open(m5.value(encryptedTag), key, labelNonce("PS-Msg05"), {});
    if (!plain)
        throw std::runtime_error("fake Apple TV: M5 did not open");
    const QMap<quint8, QByteArray> sub = decodeTLV8(*plain);
    // The signature covers a value derived from the SRP key, then the identifier, then the public
    // key, in this order. Payload and verdict are stored before any reply, so a test can read them
    // even when M6 is made to fail.
    m_signedPayload = hkdf("Pair-Setup-Controller-Sign-Salt", "Pair-Setup-Controller-Sign-Info", K)
        + sub.value(identifierTag) + sub.value(publicKeyTag);
    m_payloadValid = ed25519Verify(sub.value(signatureTag), m_signedPayload, sub.value(publicKeyTag));
    if (!m_payloadValid) {
        answer(setupAnswer, { { seqNo, "\x06" }, { errorTag, "\x02" } });
        return;
    }
    if (failed(Step::M6, setupAnswer))
        return;
    // Pairing again under the same identifier replaces the old entry instead of adding a second.
    removeController(sub.value(identifierTag));
    m_controllers.append({ sub.value(identifierTag), sub.value(publicKeyTag), decode(sub.value(nameTag))["name"].text });
    ++m_setups;

    QByteArray signature = ed25519Sign(
        hkdf("Pair-Setup-Accessory-Sign-Salt", "Pair-Setup-Accessory-Sign-Info", K) + m_id + m_identity.publicKey,
        m_identity.secret);
    if (badSetupSignature)
        signature[0] = char(signature[0] ^ 1);
    QList<std::pair<quint8, QByteArray>> items = { { identifierTag, m_id } };
    if (!setupWithoutKey)
        items.append({ publicKeyTag, m_identity.publicKey });
    items.append({ signatureTag, signature });
    const QByteArray sealed = FakeAppleTV::seal(encodeTLV8(items), key, labelNonce("PS-Msg06"), {});
    answer(setupAnswer, { { seqNo, "\x06" }, { encryptedTag, sealed } });
}

void FakePairing::verifyStart(const QMap<quint8, QByteArray>& m1)
{
    if (failed(Step::verifyM2, verifyAnswer))
        return;
    m_verify = std::make_unique<Verify>();
    m_verify->devicePublic = m1.value(publicKeyTag);
    m_verify->shared = x25519(m_verify->ephemeral.secret, m_verify->devicePublic);
    m_verify->key = hkdf("Pair-Verify-Encrypt-Salt", "Pair-Verify-Encrypt-Info", m_verify->shared);

    QByteArray id = m_id;
    QByteArray signer = m_identity.secret;
    if (impostor) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
        signer = newEd25519().secret;
    }
    // Each side signs its own ephemeral key, then its identifier, then the peer's ephemeral key;
    // verifyFinish therefore checks the device's signature with the two keys swapped.
    QByteArray signature = ed25519Sign(m_verify->ephemeral.publicKey + id + m_verify->devicePublic, signer);
    if (badVerifySignature)
        signature[0] = char(signature[0] ^ 1);
    const QByteArray sealed = FakeAppleTV::seal(
        encodeTLV8({ { identifierTag, id }, { signatureTag, signature } }), m_verify->key, labelNonce("PV-Msg02"), {});
    answer(verifyAnswer, { { seqNo, "\x02" }, { publicKeyTag, m_verify->ephemeral.publicKey }, { encryptedTag, sealed } });
}

void FakePairing::verifyFinish(const QMap<quint8, QByteArray>& m3)
{
    if (!m_verify)
        throw std::runtime_error("fake Apple TV: verify M3 before M1");
    const auto plain = FakeAppleTV::open(m3.value(encryptedTag), m_verify->key, labelNonce("PV-Msg03"), {});
    if (!plain)
        throw std::runtime_error("fake Apple TV: verify M3 did not open");
    const QMap<quint8, QByteArray> sub = decodeTLV8(*plain);
    const QByteArray id = sub.value(identifierTag);
    const auto controller = std::find_if(m_controllers.begin(), m_controllers.end(), [&](const Controller& c) { return c.id == id; });
    const bool known = controller != m_controllers.end()
        && ed25519Verify(sub.value(signatureTag), m_verify->devicePublic + id + m_verify->ephemeral.publicKey, controller->publicKey);
    // Comes after the record is opened, so a badly sealed M3 throws even when an error is set for
    // M4.
    if (failed(Step::verifyM4, verifyAnswer))
        return;
    if (!known) {
        answer(verifyAnswer, { { seqNo, "\x04" }, { errorTag, "\x02" } });
        return;
    }
    // M4 goes out before setKeys, so the new keys apply only to what follows it. Both directions
    // derive from the same shared secret and differ by label alone. A refused verify has returned
    // by now and leaves earlier sessionKeys in place.
    answer(verifyAnswer, { { seqNo, "\x04" } });
    const SessionKeys keys { m_verify->key, hkdf({}, "ClientEncrypt-main", m_verify->shared),
        hkdf({}, "ServerEncrypt-main", m_verify->shared) };
    m_sessionKeys = keys;
    m_appleTV.setKeys(keys.deviceOutput, keys.deviceInput);
}

} // namespace tandrel::fake
