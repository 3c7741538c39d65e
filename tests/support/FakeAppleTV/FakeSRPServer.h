#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace tandrel::fake {

// The Apple TV's side of SRP-6a over BIGNUM, for the pairing group (RFC 3526's 3072-bit prime,
// g = 5, SHA-512, user "Pair-Setup"): v = g^x, B = k·v + g^b, S = (A·v^u)^b, all mod N.
class FakeSRPServer {
public:
    explicit FakeSRPServer(const QString& code);
    ~FakeSRPServer();

    const QByteArray& salt() const { return m_salt; }
    QByteArray publicKey() const; // B

    // The server proof M2 when the client's proof M1 matches, else nothing.
    std::optional<QByteArray> check(const QByteArray& clientPublic, const QByteArray& clientProof);
    // K, once check has run.
    const QByteArray& sessionKey() const { return m_K; }

private:
    struct Numbers;
    std::unique_ptr<Numbers> m_numbers;
    QByteArray m_salt;
    QByteArray m_K;
};

} // namespace tandrel::fake
