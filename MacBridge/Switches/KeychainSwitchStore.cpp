/*
 * Keeps switches as signed keychain items, so an item counts only when its signature can be
 * computed again. set() gets or makes the shared secret and stores the HMAC of the key; isOn()
 * reads that secret, repeats the HMAC and compares. A failed read in isOn() means off, whereas a
 * failure in set() throws KeychainError.
 */
#include "MacBridge/Switches/KeychainSwitchStore.h"

#include "DeviceBridge/Cloud/KeychainError.h"
#include "MacKit/Crypto/HMACSHA256.h"
#include "Platform/Keychain.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace tandrel {

namespace {

constexpr int secretSize = 32;

// Signing the key's own text ties the value to that key: the signature of one switch copied into
// the item of another doesn't match.
QByteArray signature(const QByteArray& secret, const QString& key)
{
    return HMACSHA256::hex(secret, key.toUtf8()).toLatin1();
}

} // namespace

KeychainSwitchStore::KeychainSwitchStore(std::shared_ptr<Keychain> keychain, const QString& prefix)
    : m_keychain(std::move(keychain))
    , m_prefix(prefix)
{
}

KeychainItem KeychainSwitchStore::switchItem(const QString& key) const
{
    return { KeychainItemClass::genericPassword, m_prefix + QStringLiteral(".switches"), key, std::nullopt };
}

KeychainItem KeychainSwitchStore::secretItem() const
{
    return { KeychainItemClass::genericPassword, m_prefix + QStringLiteral(".switches.secret"),
        QStringLiteral("hmac"), std::nullopt };
}

std::optional<QByteArray> KeychainSwitchStore::readSecret() const
{
    const KeychainRead read = m_keychain->read(secretItem());
    if (read.status != KeychainStatus::success || read.secret.size() != secretSize)
        return std::nullopt;
    return read.secret;
}

bool KeychainSwitchStore::isOn(const QString& key) const
{
    const auto secret = readSecret();
    if (!secret)
        return false;
    const KeychainRead read = m_keychain->read(switchItem(key));
    if (read.status != KeychainStatus::success)
        return false;
    const QByteArray expected = signature(*secret, key);
    // The sizes must be compared first, because CRYPTO_memcmp reads expected.size() bytes from
    // both buffers. Its running time doesn't depend on where they differ.
    return read.secret.size() == expected.size()
        && CRYPTO_memcmp(read.secret.constData(), expected.constData(), size_t(expected.size())) == 0;
}

// One secret for the store's life: two switches turned on at once must not make two.
QByteArray KeychainSwitchStore::makeSecret()
{
    // Held from the read to the replace. Otherwise two callers could both find no secret, and the
    // switch signed with the overwritten one would read as off.
    std::lock_guard lock(m_secretLock);
    const KeychainRead read = m_keychain->read(secretItem());
    if (read.status == KeychainStatus::success && read.secret.size() == secretSize)
        return read.secret;
    // Any other status may hide a good secret, and replacing that would turn off every switch
    // signed with it.
    if (read.status != KeychainStatus::success && read.status != KeychainStatus::itemNotFound)
        throw KeychainError(read.status);
    // A secret of the wrong size is damaged; every switch signed with it already reads as off.
    QByteArray secret(secretSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(secret.data()), secretSize) != 1)
        throw KeychainError(KeychainStatus::internalComponent);
    // Stored before it is returned, so no switch gets signed with a secret that was never saved.
    if (const std::int32_t status = m_keychain->replace(secretItem(), secret); status != KeychainStatus::success)
        throw KeychainError(status);
    return secret;
}

void KeychainSwitchStore::set(const QString& key, bool on)
{
    if (!on) {
        // Turning off needs no secret, and an item already gone counts as done.
        const std::int32_t status = m_keychain->remove(switchItem(key));
        if (status != KeychainStatus::success && status != KeychainStatus::itemNotFound)
            throw KeychainError(status);
        return;
    }
    const QByteArray secret = makeSecret();
    if (const std::int32_t status = m_keychain->replace(switchItem(key), signature(secret, key));
        status != KeychainStatus::success)
        throw KeychainError(status);
}

} // namespace tandrel
