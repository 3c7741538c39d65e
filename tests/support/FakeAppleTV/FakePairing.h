#pragma once

#include "FakeAppleTV/FakeAppleTV.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace tandrel::fake {

class FakeSRPServer;

// The accessory's side of pair-setup (SRP over BIGNUM with the code the test sets, then the
// exchange of long-term keys) and of pair-verify, installed on a FakeAppleTV. After a verify it
// seals the connection as the device's keys say, so the remote's requests can follow.
class FakePairing {
public:
    enum class Step { M2, M4, M6, verifyM2, verifyM4 };

    struct Controller {
        QByteArray id;
        QByteArray publicKey;
        QString name;
    };
    struct SessionKeys {
        QByteArray verify;
        QByteArray deviceOutput; // what the device seals with
        QByteArray deviceInput;
    };

    explicit FakePairing(FakeAppleTV& appleTV, QString code = QStringLiteral("1234"));
    ~FakePairing();

    void setCode(QString code) { m_code = std::move(code); }
    const QByteArray& identifier() const { return m_id; }
    const QByteArray& publicKey() const { return m_identity.publicKey; }

    // Knobs. An error item at a step: with a code, or empty.
    void failAt(Step step, std::optional<quint8> code) { m_failures[step] = code; }
    void clearFailures() { m_failures.clear(); }
    bool wrongServerProof = false;
    bool badSetupSignature = false;
    bool setupWithoutKey = false;
    bool pairingDataAsText = false; // M2's "_pd" as text
    bool badVerifySignature = false;
    bool impostor = false; // verify M2 from another identifier, signed validly with another key

    const QList<Controller>& controllers() const { return m_controllers; }
    void removeController(const QByteArray& id);

    // What the last M5 carried under its signature, and whether that signature held.
    const QByteArray& signedSetupPayload() const { return m_signedPayload; }
    bool setupSignatureValid() const { return m_payloadValid; }
    // Set at each successful verify.
    const std::optional<SessionKeys>& sessionKeys() const { return m_sessionKeys; }
    int completedSetups() const { return m_setups; }

private:
    struct Verify;

    void handle(const FakeAppleTV::Frame& frame);
    void answer(quint8 frameType, const QList<std::pair<quint8, QByteArray>>& items);
    bool failed(Step step, quint8 frameType);
    void setupStart();
    void setupProof(const QMap<quint8, QByteArray>& m3);
    void setupExchange(const QMap<quint8, QByteArray>& m5);
    void verifyStart(const QMap<quint8, QByteArray>& m1);
    void verifyFinish(const QMap<quint8, QByteArray>& m3);

    FakeAppleTV& m_appleTV;
    QString m_code;
    QByteArray m_id;
    struct Identity {
        QByteArray secret;
        QByteArray publicKey;
    } m_identity;
    QMap<Step, std::optional<quint8>> m_failures;
    QList<Controller> m_controllers;
    std::unique_ptr<FakeSRPServer> m_srp;
    std::unique_ptr<Verify> m_verify;
    QByteArray m_signedPayload;
    bool m_payloadValid = false;
    std::optional<SessionKeys> m_sessionKeys;
    int m_setups = 0;
};

} // namespace tandrel::fake
