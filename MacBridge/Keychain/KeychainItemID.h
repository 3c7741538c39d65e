#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <span>

namespace tandrel {

// One password item of the login keychain, named without its password. The agent names an item by
// its text id, which carries only the kind, service and account.
struct KeychainItemID {
    enum class Kind { generic, internet };

    Kind kind = Kind::generic;
    QString service; // the server, for an internet password
    QString account;
    std::optional<QString> label;
    std::optional<QDateTime> modified;

    bool operator==(const KeychainItemID&) const = default;

    // URL-safe Base64 without padding of the compact JSON {"a", "k", "s"}. Two ids of one item may
    // differ as texts: compare them decoded.
    QString encoded() const;
    // None for anything but a strict id; the item has no label and no date.
    static std::optional<KeychainItemID> fromEncoded(const QString& text);

    // The first two labels of a bundle identifier: "app.tandrel" of "app.tandrel.mac".
    static QString makerPrefix(const QString& bundleIdentifier);
    // macOS's items and this app's own (their services begin with its bundle identifier and ".", or
    // hold its name) are out of the agent's reach.
    bool isProtected(const QString& makerPrefix) const;
    // The website the password belongs to, lower-case and without "www.", or none.
    std::optional<QString> domain() const;
    // What a listing gives the agent: "id", "kind", "service", "account", "label", "modified".
    JSONValue toItemObject() const;
};

std::span<const WireName<KeychainItemID::Kind>> wireNames(KeychainItemID::Kind);

} // namespace tandrel
