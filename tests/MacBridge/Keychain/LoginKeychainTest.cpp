/*
 * Checks how LoginKeychain lists, reads and changes items, and the sentence it gives for each
 * failure. The parameterized tests run once over a keychain in memory and once over a Secret
 * Service session, so both have to behave alike. They act through the store and use the platform
 * keychain beneath it to plant items the store itself would not write. Failures arrive as
 * ExecutorError, and failureOf turns them into text to compare. The tests at the end use the
 * memory keychain alone, as they depend on its refusals and its clock.
 */
#include "MacBridge/Keychain/LoginKeychain.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "Platform/MemoryKeychain.h"
#include "Platform/SecretServiceKeychain.h"
#include "support/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using tandrel::test::SecretServiceSession;

namespace {

using Kind = KeychainItemID::Kind;

const QString duplicate = u"An item with that name and account already exists. Use keychain_update."_s;
const QString notFound = u"No such item in the login keychain. List them again with keychain_list."_s;

// Gives nullopt when the call throws nothing. An exception of another type is not caught and fails
// the test, and so does an error code other than failed.
std::optional<QString> failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error.code(), ErrorCode::failed);
        return error.message();
    }
    return std::nullopt;
}

// Holds a function and not a finished keychain, because parameters are set up before any test
// runs. The keychain, and the session it may need, is then made only in SetUp.
struct Backing {
    const char* name;
    std::function<std::shared_ptr<Keychain>()> make;
};

// GoogleTest finds this by its argument's namespace and uses it to print the parameter. Without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const Backing& backing, std::ostream* out)
{
    *out << backing.name;
}

class LoginKeychainTest : public testing::TestWithParam<Backing> {
protected:
    // A failed ASSERT here makes GoogleTest skip the test's body, so no test runs with a null
    // store.
    void SetUp() override
    {
        platform = GetParam().make();
        ASSERT_NE(platform, nullptr) << SecretServiceSession::shared().failure().toStdString();
        // The Secret Service collection outlives a single test, so what an earlier one left behind
        // is removed first. Otherwise the empty list and the exact counts below would not hold.
        for (const auto itemClass : { KeychainItemClass::genericPassword, KeychainItemClass::internetPassword })
            for (const auto& entry : platform->list(itemClass).entries)
                platform->remove(entry.item);
        store = std::make_unique<LoginKeychain>(platform);
    }
    std::shared_ptr<Keychain> platform;
    std::unique_ptr<LoginKeychain> store;
};

TEST_P(LoginKeychainTest, AnEmptyKeychainListsNothing)
{
    EXPECT_TRUE(store->list().empty());
}

TEST_P(LoginKeychainTest, ListsBothKindsInCodePointOrderAndSkipsWhatCannotBeNamed)
{
    // Builds items for the platform keychain directly, without a group.
    const auto generic = [](const char16_t* service, const char16_t* account) {
        return KeychainItem { KeychainItemClass::genericPassword, QString::fromUtf16(service), QString::fromUtf16(account), std::nullopt };
    };
    ASSERT_EQ(platform->add(generic(u"mail", u"b"), "1", u"Mail"_s), KeychainStatus::success);
    ASSERT_EQ(platform->add(generic(u"mail", u"a"), "2"), KeychainStatus::success);
    ASSERT_EQ(platform->add(generic(u"Bank", u"me"), "3"), KeychainStatus::success);
    // UTF-16 puts the surrogate pair of the emoji before U+FF01; code points put it after.
    ASSERT_EQ(platform->add(generic(u"😀", u"me"), "4"), KeychainStatus::success);
    ASSERT_EQ(platform->add(generic(u"\uFF01wide", u"me"), "5"), KeychainStatus::success);
    ASSERT_EQ(platform->add({ KeychainItemClass::internetPassword, u"example.com"_s, u"me"_s, std::nullopt }, "6"), KeychainStatus::success);
    // This item and the next are expected to be missing from the list: one has no service, and the
    // other belongs to a group, which a KeychainItemID has no place for.
    ASSERT_EQ(platform->add(generic(u"", u"nobody"), "7"), KeychainStatus::success);
    ASSERT_EQ(platform->add({ KeychainItemClass::genericPassword, u"grouped"_s, u"me"_s, u"team.group"_s }, "8"), KeychainStatus::success);

    QStringList order;
    for (const KeychainItemID& item : store->list())
        order << item.service + u'/' + item.account + u'/' + (item.kind == Kind::internet ? u"i"_s : u"g"_s);
    // Both kinds are sorted together, by service and then by account. The capital B comes before
    // all small letters, and "mail/a" comes before "mail/b" although it was added later.
    EXPECT_EQ(order, (QStringList { u"Bank/me/g"_s, u"example.com/me/i"_s, u"mail/a/g"_s, u"mail/b/g"_s, u"\uFF01wide/me/g"_s, u"😀/me/g"_s }));

    const std::vector<KeychainItemID> items = store->list();
    // Index 3 is "mail/b", which was added with a label, and index 2 is "mail/a", which has none.
    EXPECT_EQ(items[3].label, u"Mail"_s);
    EXPECT_EQ(items[2].label, std::nullopt);
}

TEST_P(LoginKeychainTest, ChangesGiveTheStoresSentences)
{
    const KeychainItemID item { Kind::internet, u"example.com"_s, u"me"_s };
    EXPECT_EQ(failureOf([&] { store->add(item, u"Example"_s, "one"); }), std::nullopt);
    // Adding never overwrites: the second add is refused, and changing a password takes update.
    EXPECT_EQ(failureOf([&] { store->add(item, std::nullopt, "two"); }), duplicate);
    store->update(item, "three");
    EXPECT_EQ(store->secret(item), "three");
    EXPECT_EQ(store->silentSecret(item), QByteArray("three"));
    EXPECT_EQ(store->list().front().label, u"Example"_s) << "an update keeps the label";
    store->remove(item);
    EXPECT_EQ(failureOf([&] { store->remove(item); }), notFound);
    EXPECT_EQ(failureOf([&] { store->update(item, "four"); }), notFound);
    EXPECT_EQ(failureOf([&] { store->secret(item); }), notFound);
    EXPECT_EQ(failureOf([&] { store->silentSecret(item); }), notFound) << "a missing item still throws";
}

TEST_P(LoginKeychainTest, AnItemWithAnEmptySecretHoldsNoPassword)
{
    const KeychainItemID item { Kind::internet, u"example.com"_s, u"me"_s };
    store->add(item, std::nullopt, "");
    // The item can be saved and does exist, so the sentence differs from the one for a missing
    // item.
    EXPECT_EQ(failureOf([&] { store->secret(item); }), u"That item holds no password."_s);
}

TEST_P(LoginKeychainTest, ANameHoldingANulCharacterNamesNoItem)
{
    const KeychainItemID plain { Kind::generic, u"site"_s, u"me"_s };
    store->add(plain, std::nullopt, "secret");
    // The _s literal keeps its full length, NUL included. Code that passed the name on as a C
    // string would cut it to "site" and then read or delete the item saved above.
    const KeychainItemID cut { Kind::generic, u"site\0other"_s, u"me"_s };
    EXPECT_EQ(failureOf([&] { store->secret(cut); }), notFound);
    EXPECT_EQ(failureOf([&] { store->remove(cut); }), notFound);
    // Cut at the NUL, this account would be "me" and the add would report a duplicate. The
    // expected sentence shows that the name is refused as it stands.
    EXPECT_EQ(failureOf([&] { store->add({ Kind::generic, u"site"_s, u"me\0you"_s }, std::nullopt, "x"); }),
        u"The keychain couldn't save it (error -50)."_s);
    // The neighbour with the shorter name has to survive the refused calls, and nothing new may be
    // listed.
    EXPECT_EQ(store->secret(plain), "secret");
    EXPECT_EQ(store->list().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backings, LoginKeychainTest,
    testing::Values(Backing { "Memory", [] { return std::make_shared<MemoryKeychain>(); } },
        Backing { "SecretService", []() -> std::shared_ptr<Keychain> {
                     // A null keychain makes SetUp fail with the session's own reason, so a
                     // session that can't start is reported and not passed over in silence.
                     if (!SecretServiceSession::shared().started())
                         return nullptr;
                     return std::make_shared<SecretServiceKeychain>(SecretServiceKeychain::sessionCollection);
                 } }),
    [](const testing::TestParamInfo<Backing>& info) { return std::string(info.param.name); });

TEST(LoginKeychainStatus, EveryFailureHasItsSentence)
{
    // The words "delete it" appear only in the general sentence at the end, together with the
    // error number. The four statuses before it have fixed sentences that don't depend on what was
    // tried.
    struct Case {
        std::int32_t status;
        QString sentence;
    } cases[] = {
        { KeychainStatus::duplicateItem, duplicate },
        { KeychainStatus::itemNotFound, notFound },
        { KeychainStatus::authFailed, u"The user didn't allow it in macOS's keychain prompt."_s },
        { KeychainStatus::userCanceled, u"The user didn't allow it in macOS's keychain prompt."_s },
        { KeychainStatus::internalComponent, u"The keychain couldn't delete it (error -2070)."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { LoginKeychain::check(c.status, u"delete it"_s); }), c.sentence) << c.status;
    EXPECT_EQ(failureOf([] { LoginKeychain::check(KeychainStatus::success, u"delete it"_s); }), std::nullopt);
}

TEST(LoginKeychainStatus, AnItemThatWouldAskIsNotReadSilently)
{
    auto platform = std::make_shared<MemoryKeychain>();
    const KeychainItem other { KeychainItemClass::internetPassword, u"example.com"_s, u"me"_s, std::nullopt };
    platform->add(other, "theirs");
    // From here on, reading this item would need the user's consent. The silent read then gives
    // nullopt, which keeps "would have to ask" apart from "no such item", where it throws. The
    // ordinary read reports that the user didn't allow it.
    platform->markAsking(other);
    const LoginKeychain store(platform);
    const KeychainItemID item { Kind::internet, u"example.com"_s, u"me"_s };
    EXPECT_EQ(store.silentSecret(item), std::nullopt);
    EXPECT_EQ(failureOf([&] { store.secret(item); }), u"The user didn't allow it in macOS's keychain prompt."_s);

    // The item is still there, so the remove fails because the write is refused and not because
    // nothing was found.
    platform->refuseWrites(KeychainStatus::internalComponent);
    EXPECT_EQ(failureOf([&] { LoginKeychain(platform).remove(item); }), u"The keychain couldn't delete it (error -2070)."_s);
}

TEST(LoginKeychainStatus, ListsTheDateTheKeychainKept)
{
    const QDateTime then(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // The memory keychain takes its time from this function, so the date is fixed and can be
    // compared exactly.
    auto platform = std::make_shared<MemoryKeychain>([then] { return then; });
    platform->add({ KeychainItemClass::genericPassword, u"s"_s, u"a"_s, std::nullopt }, "x");
    EXPECT_EQ(LoginKeychain(platform).list().front().modified, then);
}

} // namespace
