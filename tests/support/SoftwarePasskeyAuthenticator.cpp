/*
 * Plays an authenticator and a relying party in memory. perform makes a passkey or signs with one,
 * and verifyAssertion checks such a signature from the public key alone. What gets signed is the
 * authenticator data followed by the SHA-256 of the client data; signIn builds it and
 * verifyAssertion builds it again, so both must join the same bytes in the same order. Passkeys
 * are kept by credential id, whether a test adds one directly or create does.
 */
#include "SoftwarePasskeyAuthenticator.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <algorithm>
#include <stdexcept>

namespace tandrel::test {

namespace {

// Bits of the flags byte after the relying party's hash: a sign-in sends 0x01 | 0x04 = 0x05, a
// registration adds 0x40 and sends 0x45.
constexpr unsigned char userPresent = 0x01;
constexpr unsigned char userVerified = 0x04;
constexpr unsigned char attestedData = 0x40;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The buffer starts uninitialized, so anything but success must throw before its bytes are
    // used.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Without padding, as WebAuthn writes it. verifyAssertion compares challenges in this encoded
// form, so both sides must use this function.
QByteArray base64URL(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Most significant byte first: 16 in 2 bytes takes the shifts 8 and 0 and appends 00 10.
void bigEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

// The few CBOR items an attestation object needs.
void cborHead(QByteArray& out, int major, quint64 value)
{
    // The major type fills the top three bits; the low five hold a value below 24, or 24 or 25 to
    // say that one or two bytes follow. A byte string of 16 starts with 50, one of 32 with 58 20.
    const char type = char(major << 5);
    if (value < 24) {
        out.append(char(type | value));
    } else if (value < 0x100) {
        out.append(char(type | 24));
        out.append(char(value));
    } else {
        // Two bytes are the widest form written here, so a value must stay below 65536.
        out.append(char(type | 25));
        bigEndian(out, quint32(value), 2);
    }
}
void cborInt(QByteArray& out, int value)
{
    // CBOR stores a negative n as -1 - n under major type 1: -7 becomes 6, the single byte 26.
    if (value >= 0)
        cborHead(out, 0, quint64(value));
    else
        cborHead(out, 1, quint64(-1 - value));
}
void cborBytes(QByteArray& out, const QByteArray& bytes)
{
    cborHead(out, 2, quint64(bytes.size()));
    out.append(bytes);
}
void cborText(QByteArray& out, const char* text)
{
    const QByteArray bytes(text);
    cborHead(out, 3, quint64(bytes.size()));
    out.append(bytes);
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestFree>;

} // namespace

struct SoftwarePasskeyAuthenticator::Passkey {
    Key key;
    QByteArray userID;
    // Drawn anew for each passkey, so one salt gives different PRF results with different
    // passkeys.
    QByteArray prfSecret;
    quint32 signCount = 0;
};

SoftwarePasskeyAuthenticator::SoftwarePasskeyAuthenticator(QString relyingParty)
    : m_relyingParty(std::move(relyingParty))
{
}

// Defaulted here, below the definition of Passkey, because deleting the stored passkeys needs the
// complete type.
SoftwarePasskeyAuthenticator::~SoftwarePasskeyAuthenticator() = default;

QByteArray SoftwarePasskeyAuthenticator::addPasskey(const QByteArray& userID)
{
    auto passkey = std::make_unique<Passkey>();
    passkey->key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!passkey->key)
        throw std::runtime_error("P-256 key generation failed");
    passkey->userID = userID;
    passkey->prfSecret = randomBytes(32);
    const QByteArray id = randomBytes(16);
    m_passkeys.emplace(id, std::move(passkey));
    return id;
}

QByteArray SoftwarePasskeyAuthenticator::publicKey(const QByteArray& credentialID) const
{
    const auto found = m_passkeys.find(credentialID);
    if (found == m_passkeys.end())
        return {};
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself. The result copies it before it
    // is freed, in the DER form that verifyAssertion takes.
    const int length = i2d_PUBKEY(found->second->key.get(), &der);
    QByteArray result(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return result;
}

QCoro::Task<PasskeyCeremony::Answer> SoftwarePasskeyAuthenticator::perform(Request request)
{
    // Counted and recorded before any check, so a refused request shows up as well.
    ++m_ceremonies;
    m_lastRequest = request;
    // A platform authenticator answers only for the domains its app is associated with.
    if (request.relyingParty != m_relyingParty)
        throw PasskeyCeremonyError(PasskeyCeremonyError::Failed);
    // This is a coroutine, so what signIn, create or the check above throws is held in the task
    // and reaches the caller when it awaits.
    co_return request.mode == Mode::get ? signIn(request) : create(request);
}

// Built as text because these exact bytes are hashed and signed. Nothing is escaped, so the
// relying party must be a plain domain name; base64url has no character that JSON would need
// escaped.
QByteArray SoftwarePasskeyAuthenticator::clientData(const char* type, const QByteArray& challenge) const
{
    return QByteArray(R"({"type":")") + type + R"(","challenge":")" + base64URL(challenge) + R"(","origin":"https://)"
        + m_relyingParty.toUtf8() + R"(","crossOrigin":false})";
}

QByteArray SoftwarePasskeyAuthenticator::prf(const Passkey& passkey, const QByteArray& salt) const
{
    // The length 13 takes in the zero byte that ends the 12 characters of the label; the PRF
    // extension hashes it between label and salt. Dropping it would change every result.
    return QMessageAuthenticationCode::hash(sha256(QByteArray("WebAuthn PRF", 13) + salt), passkey.prfSecret,
        QCryptographicHash::Sha256);
}

PasskeyCeremony::Answer SoftwarePasskeyAuthenticator::signIn(const Request& request)
{
    auto chosen = m_passkeys.end();
    // Takes the first stored passkey that the request allows, in the order of the store and not of
    // the request's list. An empty list allows every passkey.
    for (auto it = m_passkeys.begin(); it != m_passkeys.end() && chosen == m_passkeys.end(); ++it) {
        const auto& allowed = request.allowedCredentials;
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), it->first) != allowed.end())
            chosen = it;
    }
    if (chosen == m_passkeys.end())
        throw PasskeyCeremonyError(PasskeyCeremonyError::Failed);
    Passkey& passkey = *chosen->second;

    // 32 bytes of hash, 1 of flags and 4 of counter make 37, the least that verifyAssertion
    // accepts.
    QByteArray authenticatorData = sha256(m_relyingParty.toUtf8());
    authenticatorData.append(char(userPresent | userVerified));
    // Counted up before it is written, so the first sign-in of a passkey carries 1, above the 0
    // sent at registration.
    bigEndian(authenticatorData, ++passkey.signCount, 4);
    const QByteArray clientDataJSON = clientData("webauthn.get", request.challenge);
    const QByteArray signed_ = authenticatorData + sha256(clientDataJSON);

    Digest context(EVP_MD_CTX_new());
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(signed_.constData());
    // With no buffer, EVP_DigestSign signs nothing and only tells the largest size the signature
    // can have.
    if (EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, passkey.key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, data, size_t(signed_.size())) != 1)
        throw std::runtime_error("P-256 signing failed");
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data,
            size_t(signed_.size()))
        != 1)
        throw std::runtime_error("P-256 signing failed");
    // A DER-encoded ECDSA signature varies in length, often a byte or two below that maximum; the
    // unused tail must go, or it would be sent as part of the signature.
    signature.resize(qsizetype(length));

    Assertion assertion { chosen->first, clientDataJSON, authenticatorData, signature, passkey.userID, std::nullopt };
    if (request.prfSalt)
        assertion.prfFirst = prf(passkey, *request.prfSalt);
    return assertion;
}

PasskeyCeremony::Answer SoftwarePasskeyAuthenticator::create(const Request& request)
{
    // The user id is stored with the passkey and handed back at each sign-in, so a registration
    // without one is refused before a key is made.
    if (!request.userID)
        throw PasskeyCeremonyError(PasskeyCeremonyError::Failed);
    const QByteArray id = addPasskey(*request.userID);
    const Passkey& passkey = *m_passkeys.at(id);

    // An uncompressed P-256 point: one format byte, then 32 bytes of X and 32 of Y. The length
    // check turns away the 33-byte compressed form, which has no Y to copy.
    unsigned char point[65];
    size_t pointLength = 0;
    if (EVP_PKEY_get_octet_string_param(passkey.key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &pointLength) != 1
        || pointLength != sizeof point)
        throw std::runtime_error("P-256 public key unreadable");
    QByteArray coseKey;
    // A map of five pairs, each line below adding a label and its value. The head counts the
    // pairs, so it must change with them.
    cborHead(coseKey, 5, 5);
    cborInt(coseKey, 1), cborInt(coseKey, 2); // key type: EC2
    cborInt(coseKey, 3), cborInt(coseKey, -7); // algorithm: ES256
    cborInt(coseKey, -1), cborInt(coseKey, 1); // curve: P-256
    // point + 1 skips the format byte to reach X, and point + 33 is where Y starts.
    cborInt(coseKey, -2), cborBytes(coseKey, QByteArray(reinterpret_cast<const char*>(point + 1), 32));
    cborInt(coseKey, -3), cborBytes(coseKey, QByteArray(reinterpret_cast<const char*>(point + 33), 32));

    QByteArray authenticatorData = sha256(m_relyingParty.toUtf8());
    // The third flag announces the credential data after the counter; without it a reader would
    // take those bytes for something else.
    authenticatorData.append(char(userPresent | userVerified | attestedData));
    bigEndian(authenticatorData, 0, 4);
    authenticatorData.append(QByteArray(16, '\0')); // no AAGUID
    // The id's length goes before it as two bytes, 00 10 for 16. The key after it needs none,
    // since CBOR shows where it ends.
    bigEndian(authenticatorData, quint32(id.size()), 2);
    authenticatorData.append(id);
    authenticatorData.append(coseKey);

    QByteArray attestation;
    cborHead(attestation, 5, 3);
    cborText(attestation, "fmt"), cborText(attestation, "none");
    // The "none" format carries no statement, but its entry must still be there: an empty map, the
    // single byte a0.
    cborText(attestation, "attStmt"), cborHead(attestation, 5, 0);
    cborText(attestation, "authData"), cborBytes(attestation, authenticatorData);

    Registration registration { id, clientData("webauthn.create", request.challenge), attestation, true, std::nullopt };
    if (request.prfSalt)
        registration.prfFirst = prf(passkey, *request.prfSalt);
    return registration;
}

// Returns an empty string when everything holds, otherwise the reason of the first check that
// failed.
QString SoftwarePasskeyAuthenticator::verifyAssertion(const QByteArray& publicKey, const QString& relyingParty,
    const QByteArray& challenge, const QByteArray& clientDataJSON, const QByteArray& authenticatorData,
    const QByteArray& signature)
{
    // Bytes that aren't JSON give an empty object, which fails at the type check just below.
    const QJsonObject client = QJsonDocument::fromJson(clientDataJSON).object();
    if (client.value(u"type").toString() != u"webauthn.get")
        return QStringLiteral("client data is not for a sign-in");
    if (client.value(u"challenge").toString().toLatin1() != base64URL(challenge))
        return QStringLiteral("client data is for another challenge");
    if (client.value(u"origin").toString() != QStringLiteral("https://") + relyingParty)
        return QStringLiteral("client data is for another origin");
    // The size is tested first: the hash comparison and the flags byte at index 32 both need the
    // bytes to be there.
    if (authenticatorData.size() < 37 || authenticatorData.first(32) != sha256(relyingParty.toUtf8()))
        return QStringLiteral("authenticator data is for another relying party");
    if (!(authenticatorData.at(32) & userPresent))
        return QStringLiteral("the user was not present");

    // d2i_PUBKEY moves the pointer it is given past the key, so it gets one of its own.
    const auto* der = reinterpret_cast<const unsigned char*>(publicKey.constData());
    Key key(d2i_PUBKEY(nullptr, &der, long(publicKey.size())));
    if (!key)
        return QStringLiteral("no such public key");
    const QByteArray signed_ = authenticatorData + sha256(clientDataJSON);
    Digest context(EVP_MD_CTX_new());
    // Only 1 means a match; 0 is a wrong signature and a negative value an error, which a plain
    // truth test would let pass.
    const bool valid = EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(signed_.constData()),
               size_t(signed_.size()))
            == 1;
    return valid ? QString() : QStringLiteral("the signature does not verify");
}

} // namespace tandrel::test
