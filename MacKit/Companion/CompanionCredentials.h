#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace tandrel {

// What pairing with one Apple TV leaves behind: its long-term key and identifier, and this Mac's.
struct CompanionCredentials {
    QByteArray deviceKey; // the Apple TV's Ed25519 public key
    QByteArray deviceID; // the Apple TV's pairing identifier
    QByteArray clientSecret; // this Mac's raw Ed25519 private key
    QByteArray clientID; // this Mac's pairing identifier: a UUID's text

    bool operator==(const CompanionCredentials&) const = default;

    // Each field as padded standard base64.
    QJsonObject toJSON() const;
    // Nothing unless all four keys hold base64 text; other keys are ignored.
    static std::optional<CompanionCredentials> fromJSON(const QJsonObject& object);
};

} // namespace tandrel
