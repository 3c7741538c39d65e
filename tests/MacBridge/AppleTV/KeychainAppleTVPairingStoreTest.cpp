/*
 * Checks how the list of paired Apple TVs is kept as one keychain item, using an in-memory
 * keychain that can be told to refuse reads or writes. The tests go through save, load and change,
 * and also look at the raw bytes beneath them. The rule behind most cases is that a failed read or
 * write must not cost a pairing: load turns failure into an empty list, while change reports it
 * and writes nothing.
 */
#include "MacBridge/AppleTV/KeychainAppleTVPairingStore.h"

#include "Platform/MemoryKeychain.h"
#include "support/Await.h"
#include "support/SlowKeychain.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

const CompanionCredentials credentials { "KEY", "ID", "SECRET", "CLIENT" };
const SavedAppleTV den { "TV-1", "Den", credentials };
const SavedAppleTV attic { "TV-2", "Attic", credentials };

class PairingStoreTest : public testing::Test {
protected:
    // Declared before the store, whose initializer takes it; members are built in the order of
    // declaration.
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    KeychainAppleTVPairingStore store { keychain, "app.tandrel.mac" };

    // Writes past the store, so a test can plant bytes that save would not produce.
    void put(const QByteArray& data) { ASSERT_EQ(keychain->replace(store.item(), data), KeychainStatus::success); }
    QByteArray stored() const { return keychain->read(store.item()).secret; }
};

} // namespace

TEST_F(PairingStoreTest, keepsTheListAsCompactJSONInOneItem)
{
    EXPECT_EQ(store.item(), (KeychainItem { KeychainItemClass::genericPassword, "app.tandrel.mac.appletv.pairings", "pairings", std::nullopt }));
    awaitTask(store.save({ den }));
    // The exact bytes matter, as they are the stored format: keys in alphabetical order, no
    // spaces, and the credentials in Base64, so ID is written as SUQ=.
    EXPECT_EQ(stored(),
        R"([{"credentials":{"clientID":"Q0xJRU5U","clientSecret":"U0VDUkVU","deviceID":"SUQ=","deviceKey":"S0VZ"},"id":"TV-1","name":"Den"}])");
    const KeychainListing listing = keychain->list(KeychainItemClass::genericPassword);
    ASSERT_EQ(listing.entries.size(), 1);
    EXPECT_EQ(listing.entries[0].label, "Tandrel Apple TV pairings");

    awaitTask(store.save({ den, attic }));
    EXPECT_EQ(awaitTask(store.load()), QList<SavedAppleTV>({ den, attic }));
    awaitTask(store.save({}));
    // Saving an empty list keeps the item and writes an empty array into it.
    EXPECT_EQ(stored(), "[]");
}

// The last case has an id and credentials but no name, and that one entry makes the load come back
// empty.
TEST_F(PairingStoreTest, whatCannotBeReadLoadsAsEmpty)
{
    const struct {
        const char* name;
        std::optional<QByteArray> data;
    } cases[] = {
        { "no item", std::nullopt },
        { "an empty array", "[]" },
        { "damaged JSON", "[{\"id\":" },
        { "an entry missing a key", R"([{"id":"TV-1","credentials":{"clientID":"","clientSecret":"","deviceID":"","deviceKey":""}}])" },
    };
    for (const auto& c : cases) {
        // Clears what the case before left behind; the case without data relies on there being no
        // item.
        keychain->remove(store.item());
        if (c.data)
            put(*c.data);
        EXPECT_TRUE(awaitTask(store.load()).isEmpty()) << c.name;
    }
}

TEST_F(PairingStoreTest, aRefusedSaveKeepsTheOldList)
{
    awaitTask(store.save({ den }));
    keychain->refuseWrites(KeychainStatus::interactionNotAllowed);
    EXPECT_EQ(executorErrorOf(store.save({ attic })), ExecutorError("Keychain error -25308.", ErrorCode::failed));
    // Setting the status to success ends the refusal.
    keychain->refuseWrites(KeychainStatus::success);
    EXPECT_EQ(awaitTask(store.load()), QList<SavedAppleTV>({ den }));
}

// Reads that fail may not turn into a save of fewer pairings.
TEST_F(PairingStoreTest, aChangeSavesNothingOverWhatItCouldNotRead)
{
    awaitTask(store.save({ den }));
    keychain->refuseReads(KeychainStatus::authFailed);
    EXPECT_TRUE(awaitTask(store.load()).isEmpty());
    const auto add = [](QList<SavedAppleTV> list) {
        list.append(attic);
        return list;
    };
    // A change built on load would see an empty list here, append Attic and overwrite Den. The
    // error must come out instead, and the load below shows Den still there.
    EXPECT_EQ(executorErrorOf(store.change(add)), ExecutorError("Keychain error -25293.", ErrorCode::failed));
    keychain->refuseReads(KeychainStatus::success);
    EXPECT_EQ(awaitTask(store.load()), QList<SavedAppleTV>({ den }));

    // Damaged data is set aside before the change writes over it.
    put("{damaged");
    awaitTask(store.change(add));
    // The damaged bytes yield no entries, so the change starts from an empty list and Attic stands
    // alone.
    EXPECT_EQ(awaitTask(store.load()), QList<SavedAppleTV>({ attic }));
    EXPECT_EQ(keychain->read(store.unreadableItem()).secret, "{damaged");
    EXPECT_EQ(store.unreadableItem().service, "app.tandrel.mac.appletv.pairings.unreadable");

    // When it cannot be set aside, nothing is written.
    put("{damaged again");
    // Refusing starts only after put, which writes through the same keychain. Setting the data
    // aside is a write as well, so it fails here.
    keychain->refuseWrites(KeychainStatus::interactionNotAllowed);
    EXPECT_EQ(executorErrorOf(store.change(add)), ExecutorError("Keychain error -25308.", ErrorCode::failed));
    keychain->refuseWrites(KeychainStatus::success);
    EXPECT_EQ(stored(), "{damaged again");
}

TEST(PairingStoreChanges, twoChangesEndingTogetherAreBothKept)
{
    auto keychain = std::make_shared<SlowKeychain>(std::chrono::milliseconds(100));
    KeychainAppleTVPairingStore store(keychain, "app.tandrel.mac");
    const auto adding = [](SavedAppleTV entry) {
        return [entry](QList<SavedAppleTV> list) {
            list.append(entry);
            return list;
        };
    };
    // Both changes are started before either is awaited. If each read the list before the other
    // had saved, the later save would drop the earlier entry; the expected list holds both, in the
    // order they were started.
    QCoro::Task<void> first = store.change(adding(den));
    QCoro::Task<void> second = store.change(adding(attic));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(awaitTask(store.load()), QList<SavedAppleTV>({ den, attic }));
}
