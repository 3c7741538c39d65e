#pragma once

#include "Platform/PasskeyCeremony.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace tandrel::test {

// A platform authenticator in software: P-256 passkeys kept in memory, signing as a WebAuthn
// authenticator does, with user presence and verification always given. Like a real one it
// serves a single relying party (the service it is associated with) and refuses every other.
class SoftwarePasskeyAuthenticator : public PasskeyCeremony {
public:
    explicit SoftwarePasskeyAuthenticator(QString relyingParty);
    ~SoftwarePasskeyAuthenticator() override;

    // A passkey as if the person had created it earlier; returns its credential id.
    QByteArray addPasskey(const QByteArray& userID);
    // The passkey's public key as DER SubjectPublicKeyInfo, which the relying party keeps.
    QByteArray publicKey(const QByteArray& credentialID) const;

    int ceremonies() const { return m_ceremonies; }
    const std::optional<Request>& lastRequest() const { return m_lastRequest; }

    QCoro::Task<Answer> perform(Request request) override;

    // The relying party's check of an assertion: client data for this challenge and origin,
    // authenticator data for this relying party with user presence, and the P-256 signature.
    // Returns the empty text when it holds, else what failed.
    static QString verifyAssertion(const QByteArray& publicKey, const QString& relyingParty,
        const QByteArray& challenge, const QByteArray& clientDataJSON, const QByteArray& authenticatorData,
        const QByteArray& signature);

private:
    struct Passkey;
    Answer signIn(const Request& request);
    Answer create(const Request& request);
    QByteArray clientData(const char* type, const QByteArray& challenge) const;
    QByteArray prf(const Passkey& passkey, const QByteArray& salt) const;

    QString m_relyingParty;
    std::map<QByteArray, std::unique_ptr<Passkey>> m_passkeys;
    int m_ceremonies = 0;
    std::optional<Request> m_lastRequest;
};

} // namespace tandrel::test
