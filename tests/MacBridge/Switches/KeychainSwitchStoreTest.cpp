/*
 * Turns switches on and off in a store over an in-memory keychain, and alters that keychain
 * directly to see what the store then reads. A switch is on only while its item carries a
 * signature that fits its own key and the stored secret; otherwise it reads as off without an
 * error. Changes are stricter: a write the keychain refuses throws and leaves the old state.
 */
#include "MacBridge/Switches/KeychainSwitchStore.h"

#include "DeviceBridge/Cloud/KeychainError.h"
#include "Platform/MemoryKeychain.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

struct KeychainSwitchStoreTest : ::testing::Test {
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    KeychainSwitchStore store { keychain, QStringLiteral("app.test") };
    const QString key = QStringLiteral("settings.terminal");

    static KeychainItem item(const QString& service, const QString& account)
    {
        return { KeychainItemClass::genericPassword, service, account, std::nullopt };
    }
    // Repeats the service name the store builds, its identifier plus ".switches". The two must
    // agree, or the tests would look at items the store never uses.
    KeychainItem switchItem(const QString& account) const { return item(QStringLiteral("app.test.switches"), account); }
};

} // namespace

TEST_F(KeychainSwitchStoreTest, switchesOnAndOffDurably)
{
    EXPECT_FALSE(store.isOn(key));
    store.set(key, true);
    EXPECT_TRUE(store.isOn(key));
    EXPECT_FALSE(store.isOn(QStringLiteral("settings.keychain")));
    // A second store over the same keychain sees the switch, so the state isn't held in the first
    // object. Another identifier has switches of its own.
    EXPECT_TRUE(KeychainSwitchStore(keychain, QStringLiteral("app.test")).isOn(key)) << "kept in the keychain";
    EXPECT_FALSE(KeychainSwitchStore(keychain, QStringLiteral("other.app")).isOn(key));

    store.set(key, false);
    EXPECT_FALSE(store.isOn(key));
    EXPECT_EQ(keychain->read(switchItem(key)).status, KeychainStatus::itemNotFound) << "off removes the item";
    // Switching off what is already off must not throw, though there is no item left to remove.
    store.set(key, false);
}

TEST_F(KeychainSwitchStoreTest, switchWithoutAValidSignatureReadsOff)
{
    store.set(QStringLiteral("settings.appControl"), true);
    const QByteArray copied = keychain->read(switchItem(QStringLiteral("settings.appControl"))).secret;
    // The copied signature is genuine but was made for another key, so it must not count here. In
    // the changed copy a leading '0' becomes '1' and any other first character becomes '0', so it
    // always differs from what was copied.
    const struct {
        const char* name;
        QByteArray secret;
    } tampered[] = {
        { "plain word", "on" },
        { "signature of another switch", copied },
        { "signature with one digit changed", QByteArray(copied).replace(0, 1, copied.startsWith('0') ? "1" : "0") },
        { "empty", QByteArray() },
    };
    for (const auto& c : tampered) {
        SCOPED_TRACE(c.name);
        // Written past the store, straight into the keychain. Each row replaces the item of the
        // row before.
        ASSERT_EQ(keychain->replace(switchItem(key), c.secret), KeychainStatus::success);
        EXPECT_FALSE(store.isOn(key));
    }
}

TEST_F(KeychainSwitchStoreTest, missingSecretReadsOffAndIsMadeAnewWhenSwitchingOn)
{
    store.set(key, true);
    ASSERT_EQ(keychain->remove(item(QStringLiteral("app.test.switches.secret"), QStringLiteral("hmac"))),
        KeychainStatus::success);
    // The item is still there, but without the secret its signature can't be confirmed.
    EXPECT_FALSE(store.isOn(key));
    store.set(key, true);
    EXPECT_TRUE(store.isOn(key));
}

TEST_F(KeychainSwitchStoreTest, refusingKeychainReadsOffAndFailsChanges)
{
    store.set(key, true);
    keychain->refuseReads(KeychainStatus::interactionNotAllowed);
    EXPECT_FALSE(store.isOn(key));
    // Success lifts the refusal. Without this, the last check would read off whatever the store
    // had done.
    keychain->refuseReads(KeychainStatus::success);

    keychain->refuseWrites(KeychainStatus::interactionNotAllowed);
    try {
        store.set(QStringLiteral("settings.keychain"), true);
        // Reached only if nothing was thrown. It records a failure and throws nothing, so the
        // catch below can't hide it.
        ADD_FAILURE() << "switched on";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.status(), KeychainStatus::interactionNotAllowed);
    }
    EXPECT_THROW(store.set(key, false), KeychainError);
    // The refused change left the item in place, so the switch is still on.
    EXPECT_TRUE(store.isOn(key));
}
