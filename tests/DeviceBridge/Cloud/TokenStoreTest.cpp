/*
 * Holds the token stores to one contract, save, replace, load and delete per item, over plain
 * memory, a memory keychain and the Secret Service. Each parameter supplies a factory that SetUp
 * calls to get a StoreMaker, and stores made by one maker share their backing storage. The
 * separate tests below cover what is particular to one store: refused reads and writes,
 * undecodable bytes, item names and an initial token.
 */
#include "DeviceBridge/Cloud/KeychainError.h"
#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Model/AppInfo.h"
#include "Platform/MemoryKeychain.h"
#include "Platform/SecretServiceKeychain.h"
#include "support/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tandrel;
using tandrel::test::SecretServiceSession;

namespace {

// Makes two stores for the named slot: both of a keychain store address one keychain, so stores of
// different items must not see each other's tokens.
using StoreMaker = std::function<std::shared_ptr<TokenStore>(const QString& service, const QString& account)>;

// The factory is kept as a function so that nothing is set up while the tests are being
// registered; it runs in SetUp, once for each test.
struct Implementation {
    const char* name;
    std::function<StoreMaker()> make; // an empty maker when it cannot be had here
};

StoreMaker overKeychain(std::shared_ptr<Keychain> keychain)
{
    // Capturing the pointer by value keeps the keychain alive as long as the maker and gives its
    // stores the same keychain.
    return [keychain](const QString& service, const QString& account) -> std::shared_ptr<TokenStore> {
        return std::make_shared<KeychainTokenStore>(keychain, service, account, std::nullopt, true);
    };
}

// One memory store per service and account, as a keychain keeps one item for each.
StoreMaker inMemory()
{
    // Copies of the returned function share this map through the pointer; a map held by value
    // would be duplicated with each copy.
    auto stores = std::make_shared<std::map<std::pair<QString, QString>, std::shared_ptr<TokenStore>>>();
    return [stores](const QString& service, const QString& account) {
        // Indexing inserts a null pointer for a new pair, and the reference lets the next step
        // fill that slot in place. A second request for the same pair returns the same store.
        std::shared_ptr<TokenStore>& store = (*stores)[{ service, account }];
        if (!store)
            store = std::make_shared<MemoryTokenStore>();
        return store;
    };
}

class TokenStoreContract : public testing::TestWithParam<Implementation> {
protected:
    void SetUp() override
    {
        make = GetParam().make();
        // An empty maker fails the test here with the session's own reason, and a fatal failure in
        // SetUp keeps the test body from calling it.
        ASSERT_TRUE(make) << SecretServiceSession::shared().failure().toStdString();
    }
    StoreMaker make;
};

} // namespace

TEST_P(TokenStoreContract, SavesReplacesAndDeletesOneTokenPerItem)
{
    const auto device = make("app.device", "device-token");
    const auto session = make("app.session", "device-token");
    const auto otherAccount = make("app.device", "other");
    for (const auto& store : { device, session, otherAccount }) {
        // Clears whatever the slot may hold already, and also requires that removing an absent
        // item does not throw.
        store->remove();
        EXPECT_EQ(store->load(), std::nullopt) << "never written";
    }

    device->save("first");
    // Saving over an existing item must replace it, and the check mark makes the text leave ASCII,
    // so the encoding has to survive the round trip.
    device->save("second ✓");
    EXPECT_EQ(device->load(), QStringLiteral("second ✓"));
    EXPECT_EQ(make("app.device", "device-token")->load(), QStringLiteral("second ✓")) << "a copy sees the same item";
    EXPECT_EQ(session->load(), std::nullopt) << "same account, other service";
    EXPECT_EQ(otherAccount->load(), std::nullopt) << "same service, other account";

    session->save("s");
    device->remove();
    EXPECT_NO_THROW(device->remove()) << "deleting nothing is no failure";
    EXPECT_EQ(device->load(), std::nullopt);
    EXPECT_EQ(session->load(), QStringLiteral("s"));
    // The other two slots are empty by now, so this leaves nothing behind in a keychain that
    // outlives the test.
    session->remove();
}

INSTANTIATE_TEST_SUITE_P(
    Stores, TokenStoreContract,
    testing::Values(
        Implementation { "Memory", inMemory },
        Implementation { "MemoryKeychain", [] { return overKeychain(std::make_shared<MemoryKeychain>()); } },
        Implementation { "SecretService",
                         []() -> StoreMaker {
                             // The lambda states its return type because an empty brace list gives
                             // the compiler nothing to deduce. Without a started session it
                             // returns the empty maker that SetUp turns into a failure.
                             if (!SecretServiceSession::shared().started())
                                 return {};
                             return overKeychain(std::make_shared<SecretServiceKeychain>(
                                 SecretServiceKeychain::sessionCollection));
                         } }),
    [](const testing::TestParamInfo<Implementation>& info) { return std::string(info.param.name); });

TEST(KeychainTokenStore, AFailedSaveKeepsTheEarlierToken)
{
    const auto keychain = std::make_shared<MemoryKeychain>();
    KeychainTokenStore store(keychain, "app.device", "device-token", std::nullopt, true);
    store.save("old");
    // The refusal lasts until it is set back to success, and it covers deletion as well as saving,
    // which is why remove() is expected to throw too.
    keychain->refuseWrites(KeychainStatus::interactionNotAllowed);
    try {
        store.save("new");
        ADD_FAILURE() << "the refused save must throw";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.status(), KeychainStatus::interactionNotAllowed);
    }
    EXPECT_THROW(store.remove(), KeychainError);
    keychain->refuseWrites(KeychainStatus::success);
    // Reads the keychain after both refusals: neither the failed save nor the failed remove may
    // have touched "old".
    EXPECT_EQ(store.load(), QStringLiteral("old"));

    keychain->refuseReads(KeychainStatus::authFailed);
    try {
        store.load();
        ADD_FAILURE() << "the refused read must throw";
    } catch (const KeychainError& error) {
        // The message carries the numeric status, here -25293 for authFailed.
        EXPECT_EQ(error.errorDescription(), "The Keychain refused (-25293).");
    }
}

TEST(KeychainTokenStore, BytesThatAreNotUTF8LoadAsNothing)
{
    const auto keychain = std::make_shared<MemoryKeychain>();
    KeychainTokenStore store(keychain, "app.device", "device-token", std::nullopt, true);
    // Written straight to the keychain under the store's own item, since save() takes text and
    // could not produce these bytes. 0xff occurs nowhere in valid UTF-8, and load() must report no
    // token rather than throw.
    ASSERT_EQ(keychain->add(store.item(), QByteArray("\xff\xfe", 2)), KeychainStatus::success);
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST(KeychainTokenStore, TheAppsItemsAreNamedAfterTheBundleIdentifier)
{
    const auto keychain = std::make_shared<MemoryKeychain>();
    const QString identifier = AppInfo().identifier();
    EXPECT_EQ(KeychainTokenStore::deviceToken(keychain, identifier).item().service, "mac.device");
    EXPECT_EQ(KeychainTokenStore::sessionToken(keychain, identifier).item().service, "mac.session");
    EXPECT_EQ(KeychainTokenStore::sessionToken(keychain, identifier).item().account, "device-token");
    EXPECT_EQ(KeychainTokenStore::sessionToken(keychain, identifier).item().accessGroup, std::nullopt);
    // The service name is the identifier with a suffix for the token's role: "app.tandrel" gives
    // "app.tandrel.device".
    EXPECT_EQ(KeychainTokenStore::deviceToken(keychain, "app.tandrel").item().service, "app.tandrel.device");
}

TEST(MemoryTokenStore, StartsWithTheGivenToken)
{
    MemoryTokenStore store(QStringLiteral("t"));
    EXPECT_EQ(store.load(), QStringLiteral("t"));
    store.remove();
    EXPECT_EQ(store.load(), std::nullopt);
}
