/*
 * Runs one set of tests against three keychains, one in memory and two collections of the Secret
 * Service, so that callers can expect the same answers from each. It then tests what is particular
 * to a single kind, and which kind Keychain::platform() picks. The fixture asks its parameter for
 * a keychain, empties it and hands it to the test. The Secret Service tests share one session. The
 * platform tests depend on environment variables, which they restore or change in a child process.
 */
#include "Platform/Keychain.h"

#include "Platform/MemoryKeychain.h"
#include "Platform/SecretServiceKeychain.h"
#include "support/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace tandrel;
using tandrel::test::SecretServiceSession;

namespace {

KeychainItem generic(const QString& service, const QString& account)
{
    return { KeychainItemClass::genericPassword, service, account, std::nullopt };
}

// The parameter of the contract tests. make is called in SetUp and not when the suite is
// registered, so registering it starts no session.
struct Implementation {
    const char* name;
    std::function<std::shared_ptr<Keychain>()> make; // null when it cannot be had here
};

// GoogleTest finds this through the type of its argument, so it has to stay in Implementation's
// namespace; without it the parameter would be printed as raw bytes.
void PrintTo(const Implementation& implementation, std::ostream* out)
{
    *out << implementation.name;
}

// A session that did not start becomes a null keychain, which SetUp turns into a failed test with
// the reason.
std::shared_ptr<Keychain> secretService(const QString& collection)
{
    if (!SecretServiceSession::shared().started())
        return nullptr;
    return std::make_shared<SecretServiceKeychain>(collection);
}

class KeychainContract : public testing::TestWithParam<Implementation> {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a null keychain
    // or one that could not be emptied. list covers one class at a time, hence the loop over both.
    void SetUp() override
    {
        keychain = GetParam().make();
        ASSERT_NE(keychain, nullptr) << SecretServiceSession::shared().failure().toStdString();
        // The Secret Service outlives a single test: start each from an empty collection.
        for (const auto itemClass : { KeychainItemClass::genericPassword, KeychainItemClass::internetPassword }) {
            const auto listing = keychain->list(itemClass);
            ASSERT_EQ(listing.status, KeychainStatus::success);
            for (const auto& entry : listing.entries)
                ASSERT_EQ(keychain->remove(entry.item), KeychainStatus::success);
        }
    }

    // Uses EXPECT because ASSERT returns without a value and so compiles only in functions
    // returning void. A failed read is recorded, and the test goes on with whatever secret came
    // back.
    QByteArray secretOf(const KeychainItem& item) const
    {
        const auto read = keychain->read(item);
        EXPECT_EQ(read.status, KeychainStatus::success);
        return read.secret;
    }

    std::shared_ptr<Keychain> keychain;
};

TEST_P(KeychainContract, KeepsRawBytesAndAnswersNotFoundForAnItemNeverWritten)
{
    const auto item = generic("app.device", "device-token");
    const auto missing = keychain->read(item);
    EXPECT_EQ(missing.status, KeychainStatus::itemNotFound);
    EXPECT_TRUE(missing.secret.isEmpty());

    // Not text: a NUL, bytes that are not UTF-8, a trailing newline.
    const QByteArray secret("a\0b\xff\xfe\n", 6);
    // The length 6 given above counts a, NUL, b, 0xFF, 0xFE and the newline; without it the array
    // would end before the NUL, after one byte.
    ASSERT_EQ(keychain->add(item, secret), KeychainStatus::success);
    EXPECT_EQ(secretOf(item), secret);
}

TEST_P(KeychainContract, EveryPartOfTheIdentitySeparatesItems)
{
    const KeychainItem base = generic("app.device", "device-token");
    struct Variant {
        const char* name;
        KeychainItem item;
    };
    // Each row differs from base in one part and stores its own name as its secret, so a mix-up
    // shows which item was hit.
    const Variant variants[] = {
        { "other service", generic("app.session", "device-token") },
        { "other account", generic("app.device", "other-account") },
        { "internet class", { KeychainItemClass::internetPassword, "app.device", "device-token", std::nullopt } },
        { "access group", { KeychainItemClass::genericPassword, "app.device", "device-token", QStringLiteral("group.app") } },
        { "other access group", { KeychainItemClass::genericPassword, "app.device", "device-token", QStringLiteral("group.other") } },
    };
    ASSERT_EQ(keychain->add(base, "base"), KeychainStatus::success);
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.name);
        EXPECT_EQ(keychain->read(variant.item).status, KeychainStatus::itemNotFound);
        EXPECT_EQ(keychain->add(variant.item, variant.name), KeychainStatus::success);
    }
    // base names no access group, so a lookup that ignored the group would also match the two rows
    // that have one. The removal below must pass those by as well.
    EXPECT_EQ(secretOf(base), "base");
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.name);
        EXPECT_EQ(secretOf(variant.item), variant.name);
    }
    ASSERT_EQ(keychain->remove(base), KeychainStatus::success);
    for (const auto& variant : variants)
        EXPECT_EQ(secretOf(variant.item), variant.name) << variant.name;
}

TEST_P(KeychainContract, AddRefusesADuplicateAndUpdateRefusesAMissingItem)
{
    const auto item = generic("app.appletv.pairings", "pairings");
    EXPECT_EQ(keychain->update(item, "new"), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain->read(item).status, KeychainStatus::itemNotFound) << "update must not create";

    ASSERT_EQ(keychain->add(item, "first", QStringLiteral("Pairings")), KeychainStatus::success);
    EXPECT_EQ(keychain->add(item, "second"), KeychainStatus::duplicateItem);
    EXPECT_EQ(secretOf(item), "first");

    ASSERT_EQ(keychain->update(item, "changed"), KeychainStatus::success);
    EXPECT_EQ(secretOf(item), "changed");
    const auto listing = keychain->list(KeychainItemClass::genericPassword);
    ASSERT_EQ(listing.entries.size(), 1);
    EXPECT_EQ(listing.entries[0].label, QStringLiteral("Pairings")) << "update keeps the label";
}

TEST_P(KeychainContract, ReplaceCreatesOrReplacesLeavingOneItem)
{
    const auto item = generic("app.device", "device-token");
    ASSERT_EQ(keychain->replace(item, "first"), KeychainStatus::success);
    EXPECT_EQ(secretOf(item), "first");
    ASSERT_EQ(keychain->replace(item, "second"), KeychainStatus::success);
    EXPECT_EQ(secretOf(item), "second");

    // A read could look the same with two copies stored; the listing is what shows that the second
    // replace left a single item.
    const auto listing = keychain->list(KeychainItemClass::genericPassword);
    ASSERT_EQ(listing.status, KeychainStatus::success);
    ASSERT_EQ(listing.entries.size(), 1);
    EXPECT_EQ(listing.entries[0].item, item);
}

TEST_P(KeychainContract, RemoveTakesTheItemAwayAndThenFindsNothing)
{
    const auto item = generic("app.device", "device-token");
    EXPECT_EQ(keychain->remove(item), KeychainStatus::itemNotFound);
    ASSERT_EQ(keychain->add(item, "token"), KeychainStatus::success);
    EXPECT_EQ(keychain->remove(item), KeychainStatus::success);
    EXPECT_EQ(keychain->read(item).status, KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain->remove(item), KeychainStatus::itemNotFound);
}

TEST_P(KeychainContract, ListsOneClassSortedByServiceThenAccountWithLabels)
{
    EXPECT_EQ(keychain->list(KeychainItemClass::internetPassword), KeychainListing {});

    ASSERT_EQ(keychain->add(generic("example.org", "b"), "1", QStringLiteral("Example")), KeychainStatus::success);
    ASSERT_EQ(keychain->add(generic("example.org", "a"), "2"), KeychainStatus::success);
    ASSERT_EQ(keychain->add(generic("alpha", "z"), "3"), KeychainStatus::success);
    ASSERT_EQ(keychain->add(generic("Beta", "z"), "4"), KeychainStatus::success); // capitals sort first
    const KeychainItem site { KeychainItemClass::internetPassword, "example.org", "me", std::nullopt };
    ASSERT_EQ(keychain->add(site, "5"), KeychainStatus::success);

    const auto generics = keychain->list(KeychainItemClass::genericPassword);
    ASSERT_EQ(generics.status, KeychainStatus::success);
    QStringList order;
    for (const auto& entry : generics.entries) {
        order << entry.item.service + "/" + entry.item.account;
        EXPECT_TRUE(entry.modified.has_value());
        // Just example.org/b was given a label; the others must come back with none at all, not
        // with an empty one.
        EXPECT_EQ(entry.label.has_value(), entry.item.account == "b") << entry.item.account.toStdString();
    }
    // The order goes by character code: B (0x42) comes before a (0x61). Within example.org account
    // a comes before b, though it was added later.
    EXPECT_EQ(order, QStringList({ "Beta/z", "alpha/z", "example.org/a", "example.org/b" }));
    EXPECT_EQ(generics.entries.back().label, QStringLiteral("Example"));

    const auto internet = keychain->list(KeychainItemClass::internetPassword);
    ASSERT_EQ(internet.entries.size(), 1);
    EXPECT_EQ(internet.entries[0].item, site);
}

// The names become part of the test names, so they must differ and hold nothing but letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keychains, KeychainContract,
    testing::Values(Implementation { "Memory", [] { return std::make_shared<MemoryKeychain>(); } },
        Implementation { "SecretServiceSession", [] { return secretService(SecretServiceKeychain::sessionCollection); } },
        Implementation { "SecretServiceDefault", [] { return secretService(SecretServiceKeychain::defaultCollection); } }),
    [](const testing::TestParamInfo<Implementation>& info) { return std::string(info.param.name); });

TEST(MemoryKeychain, ARefusedWriteChangesNothingAndARefusedReadGivesNoSecret)
{
    MemoryKeychain keychain;
    const auto item = generic("app.device", "device-token");
    ASSERT_EQ(keychain.add(item, "old"), KeychainStatus::success);

    // Later writes return the status given here until success is set again. Reads go on working,
    // which lets the old secret be checked in between.
    keychain.refuseWrites(KeychainStatus::interactionNotAllowed);
    EXPECT_EQ(keychain.replace(item, "new"), KeychainStatus::interactionNotAllowed);
    EXPECT_EQ(keychain.update(item, "new"), KeychainStatus::interactionNotAllowed);
    EXPECT_EQ(keychain.remove(item), KeychainStatus::interactionNotAllowed);
    EXPECT_EQ(keychain.add(generic("other", "x"), "new"), KeychainStatus::interactionNotAllowed);
    EXPECT_EQ(keychain.read(item).secret, "old");
    keychain.refuseWrites(KeychainStatus::success);

    keychain.refuseReads(KeychainStatus::authFailed);
    // The refusal comes with an empty secret although the item is still stored, as the last check
    // shows once reads are allowed again.
    EXPECT_EQ(keychain.read(item), (KeychainRead { KeychainStatus::authFailed, {} }));
    EXPECT_EQ(keychain.list(KeychainItemClass::genericPassword).status, KeychainStatus::authFailed);
    keychain.refuseReads(KeychainStatus::success);
    EXPECT_EQ(keychain.read(item).secret, "old");
}

TEST(SecretServiceKeychain, AMissingCollectionIsNoSuchKeychain)
{
    ASSERT_TRUE(SecretServiceSession::shared().started()) << SecretServiceSession::shared().failure().toStdString();
    SecretServiceKeychain keychain(QStringLiteral("no-such-collection"));
    EXPECT_EQ(keychain.check(), KeychainStatus::noSuchKeychain);
    EXPECT_EQ(keychain.read(generic("app.device", "device-token")).status, KeychainStatus::noSuchKeychain);
    EXPECT_EQ(keychain.replace(generic("app.device", "device-token"), "x"), KeychainStatus::noSuchKeychain);
}

TEST(PlatformKeychain, IsTheDefaultCollectionWhereTheSessionHasOne)
{
    ASSERT_TRUE(SecretServiceSession::shared().started()) << SecretServiceSession::shared().failure().toStdString();
    const auto keychain = Keychain::platform();
    // Points into the object that keychain owns, so it must not outlive keychain. The cast gives
    // null for any other kind of keychain.
    const auto* desktop = dynamic_cast<const SecretServiceKeychain*>(keychain.get());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->collection(), SecretServiceKeychain::defaultCollection);
}

TEST(PlatformKeychain, IsInMemoryWithoutASessionBus)
{
    // Only the choice is tested here: with no address and no runtime folder it never reaches for a bus.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto keychain = Keychain::platform();
    // qgetenv gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so isNull tells them apart and an unset variable stays unset. The values go
    // back before the check, since the rest of the process may need the session's bus.
    if (!address.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    if (!runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_NE(dynamic_cast<MemoryKeychain*>(keychain.get()), nullptr);
}

TEST(PlatformKeychain, SaysInWordsWhySecretsAreKeptInMemory)
{
    // Each choice in a fresh process: the Secret Service connection, once made, is kept for good.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        const char* busAddress; // none: no session bus at all
        // A regular expression, looked for in what the child writes to stderr, so dots and
        // brackets are escaped.
        const char* says;
    } cases[] = {
        { "no session bus", nullptr, "No session bus: secrets are kept in memory until the program ends\\." },
        { "a bus nothing answers on", "unix:path=/nonexistent/tandrel-test-bus",
            "No Secret Service keyring \\(nothing answers for the Secret Service on the session bus\\): secrets are "
            "kept in memory until the program ends\\." },
    };
    for (const auto& row : cases) {
        // The block runs in the child, so its changes to the environment end there. Exit code 0
        // stands for the in-memory keychain and 1 for another kind; a row passes when both the
        // code and the message match. _Exit leaves at once, without running the destructors of
        // static objects.
        EXPECT_EXIT(
            {
                qunsetenv("XDG_RUNTIME_DIR");
                if (row.busAddress)
                    qputenv("DBUS_SESSION_BUS_ADDRESS", row.busAddress);
                else
                    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
                const auto keychain = Keychain::platform();
                std::_Exit(dynamic_cast<MemoryKeychain*>(keychain.get()) ? 0 : 1);
            },
            testing::ExitedWithCode(0), row.says)
            << row.name;
    }
}

} // namespace
