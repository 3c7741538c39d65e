#include "MacBridge/AppleTV/KeychainAppleTVPairingStore.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel {

namespace {

ExecutorError keychainError(std::int32_t status)
{
    return ExecutorError(QStringLiteral("Keychain error %1.").arg(status), ErrorCode::failed);
}

} // namespace

const QString KeychainAppleTVPairingStore::label = QStringLiteral("Tandrel Apple TV pairings");

KeychainAppleTVPairingStore::KeychainAppleTVPairingStore(std::shared_ptr<Keychain> keychain, QString bundleIdentifier)
    : m_keychain(std::move(keychain))
    , m_service(bundleIdentifier + QStringLiteral(".appletv.pairings"))
{
}

KeychainItem KeychainAppleTVPairingStore::item() const
{
    return { KeychainItemClass::genericPassword, m_service, QStringLiteral("pairings"), std::nullopt };
}

KeychainItem KeychainAppleTVPairingStore::unreadableItem() const
{
    KeychainItem aside = item();
    aside.service += QStringLiteral(".unreadable");
    return aside;
}

QCoro::Task<QList<SavedAppleTV>> KeychainAppleTVPairingStore::load()
{
    auto reading = Async::onWorker([keychain = m_keychain, item = item()] {
        const KeychainRead read = keychain->read(item);
        if (read.status != KeychainStatus::success)
            return QList<SavedAppleTV>();
        return SavedAppleTV::decode(read.secret).value_or(QList<SavedAppleTV>());
    });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<SavedAppleTV>> KeychainAppleTVPairingStore::loadForChange()
{
    auto reading = Async::onWorker([keychain = m_keychain, item = item(), aside = unreadableItem()] {
        const KeychainRead read = keychain->read(item);
        if (read.status == KeychainStatus::itemNotFound)
            return QList<SavedAppleTV>();
        if (read.status != KeychainStatus::success)
            throw keychainError(read.status);
        if (auto list = SavedAppleTV::decode(read.secret))
            return *list;
        // The change will write over the damaged data: keep a copy of it first.
        const std::int32_t copied = keychain->replace(aside, read.secret);
        if (copied != KeychainStatus::success)
            throw keychainError(copied);
        return QList<SavedAppleTV>();
    });
    co_return co_await std::move(reading);
}

QCoro::Task<void> KeychainAppleTVPairingStore::save(QList<SavedAppleTV> list)
{
    auto writing = Async::onWorker([keychain = m_keychain, item = item(), data = SavedAppleTV::encode(list)] {
        std::int32_t status = keychain->update(item, data);
        if (status == KeychainStatus::itemNotFound)
            status = keychain->add(item, data, label);
        if (status != KeychainStatus::success)
            throw keychainError(status);
        return true;
    });
    co_await std::move(writing);
}

} // namespace tandrel
