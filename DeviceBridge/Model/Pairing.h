#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// Pairing codes ("7KQ4-MZ2P") and the links that carry them.
namespace Pairing {

// What to do with a link the app was asked to open.
struct LinkAction {
    enum class Kind { confirm, notAPairingLink, alreadyPaired };
    Kind kind = Kind::notAPairingLink;
    // The normalised code; set only for `confirm`.
    QString code;

    static LinkAction confirm(const QString& code) { return { Kind::confirm, code }; }
    static LinkAction notAPairingLink() { return { Kind::notAPairingLink, {} }; }
    static LinkAction alreadyPaired() { return { Kind::alreadyPaired, {} }; }
    bool operator==(const LinkAction&) const = default;
};

// The canonical form of a typed code: upper-cased with full Unicode mapping, only 0-9 and A-Z
// kept, and exactly eight of them, written as four, a hyphen and four. None otherwise.
std::optional<QString> normalize(const QString& text);

// The code a link carries: "https://<connector host>/pair#<code>" or "<scheme>://pair?code=<code>".
// The link is read as written, because a URL class would lower-case the scheme and host and decode
// escapes where letter case and the raw text count.
std::optional<QString> code(const QString& link, const std::optional<QString>& connectorHost, const QString& scheme);

LinkAction linkAction(const QString& link, const std::optional<QString>& connectorHost, const QString& scheme,
                      bool isPaired);

} // namespace Pairing

} // namespace tandrel
