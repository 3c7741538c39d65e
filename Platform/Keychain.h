#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tandrel {

// The result of a keychain operation. The numbers are the Security framework's, because the callers'
// tables (what a status means, which message it gives) are written in them; an implementation may
// answer any other negative number for a failure of its own.
struct KeychainStatus {
    static constexpr std::int32_t success = 0;
    // A request that names no item at all, such as a name holding U+0000.
    static constexpr std::int32_t param = -50;
    static constexpr std::int32_t userCanceled = -128;
    static constexpr std::int32_t notAvailable = -25291;
    static constexpr std::int32_t authFailed = -25293;
    static constexpr std::int32_t noSuchKeychain = -25294;
    static constexpr std::int32_t duplicateItem = -25299;
    static constexpr std::int32_t itemNotFound = -25300;
    static constexpr std::int32_t interactionNotAllowed = -25308;
    static constexpr std::int32_t internalComponent = -2070;
};

enum class KeychainItemClass { genericPassword, internetPassword };

// Which password item an operation addresses. All four fields must match: an item kept with an
// access group is a different item from one kept without. An empty access group counts as none.
struct KeychainItem {
    KeychainItemClass itemClass = KeychainItemClass::genericPassword;
    QString service; // the server, for an internet password
    QString account;
    std::optional<QString> accessGroup;

    bool operator==(const KeychainItem&) const = default;

    // No item of a real keychain can be named with U+0000 (the Secret Service passes names as C
    // strings, which end there), so such a name names no item in any backing.
    bool isNameable() const;
};

// What a listing tells of an item: never its secret.
struct KeychainEntry {
    KeychainItem item;
    std::optional<QString> label;
    std::optional<QDateTime> modified;

    bool operator==(const KeychainEntry&) const = default;
};

struct KeychainRead {
    std::int32_t status = KeychainStatus::success;
    QByteArray secret; // empty unless status is success

    bool operator==(const KeychainRead&) const = default;
};

struct KeychainListing {
    std::int32_t status = KeychainStatus::success;
    QList<KeychainEntry> entries; // sorted by service, then account, then access group

    bool operator==(const KeychainListing&) const = default;
};

// A store of password items, each holding a secret of raw bytes. Every operation is a plain blocking
// call that reports its outcome as a status and never throws; implementations may be used from any
// thread. What a status means to the user is the caller's to say.
class Keychain {
public:
    virtual ~Keychain() = default;

    // itemNotFound when there is no such item. May ask the person (unlocking the keychain, or an item
    // another app saved); userCanceled when they refuse.
    virtual KeychainRead read(const KeychainItem& item) const = 0;
    // The same without ever asking anyone: interactionNotAllowed where a read would have to ask.
    virtual KeychainRead silentRead(const KeychainItem& item) const = 0;
    // Every item of one class; a class without items is an empty listing, not a failure.
    virtual KeychainListing list(KeychainItemClass itemClass) const = 0;
    // duplicateItem when the item exists already, param for a name no item can have; the label may
    // be absent.
    virtual std::int32_t add(const KeychainItem& item, const QByteArray& secret,
        const std::optional<QString>& label = std::nullopt) = 0;
    // Replaces the secret of an existing item, keeping its label; itemNotFound when there is none.
    virtual std::int32_t update(const KeychainItem& item, const QByteArray& secret) = 0;
    // Adds the item or replaces its secret in one step: when it fails, the earlier secret is still there.
    virtual std::int32_t replace(const KeychainItem& item, const QByteArray& secret) = 0;
    // itemNotFound when there is no such item.
    virtual std::int32_t remove(const KeychainItem& item) = 0;

    // The keychain the programs use on this machine: the Secret Service's default collection where the
    // session bus offers one, as on a desktop; otherwise one in memory, which is said on standard error.
    static std::shared_ptr<Keychain> platform();
};

} // namespace tandrel
