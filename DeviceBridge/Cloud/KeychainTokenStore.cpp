#include "DeviceBridge/Cloud/KeychainTokenStore.h"

#include "DeviceBridge/Cloud/KeychainError.h"

#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

KeychainTokenStore::KeychainTokenStore(std::shared_ptr<Keychain> keychain, QString service, QString account,
                                       std::optional<QString> accessGroup, bool useDataProtectionKeychain)
    : m_keychain(std::move(keychain))
    , m_item { KeychainItemClass::genericPassword, std::move(service), std::move(account), std::move(accessGroup) }
    , m_useDataProtectionKeychain(useDataProtectionKeychain)
{
}

KeychainTokenStore KeychainTokenStore::appItem(std::shared_ptr<Keychain> keychain, const QString& service)
{
    return KeychainTokenStore(std::move(keychain), service, u"device-token"_s, std::nullopt, true);
}

KeychainTokenStore KeychainTokenStore::deviceToken(std::shared_ptr<Keychain> keychain, const QString& identifier)
{
    return appItem(std::move(keychain), identifier + u".device"_s);
}

KeychainTokenStore KeychainTokenStore::sessionToken(std::shared_ptr<Keychain> keychain, const QString& identifier)
{
    return appItem(std::move(keychain), identifier + u".session"_s);
}

std::optional<QString> KeychainTokenStore::load()
{
    const KeychainRead read = m_keychain->read(m_item);
    if (read.status == KeychainStatus::itemNotFound)
        return std::nullopt;
    if (read.status != KeychainStatus::success)
        throw KeychainError(read.status);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString token = decoder.decode(read.secret);
    if (decoder.hasError())
        return std::nullopt;
    return token;
}

void KeychainTokenStore::save(const QString& token)
{
    const std::int32_t status = m_keychain->replace(m_item, token.toUtf8());
    if (status != KeychainStatus::success)
        throw KeychainError(status);
}

void KeychainTokenStore::remove()
{
    const std::int32_t status = m_keychain->remove(m_item);
    if (status != KeychainStatus::success && status != KeychainStatus::itemNotFound)
        throw KeychainError(status);
}

} // namespace tandrel
