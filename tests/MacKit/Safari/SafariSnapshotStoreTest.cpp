#include "MacKit/Safari/SafariSnapshotStore.h"

#include "MacKit/Actions/ActionError.h"
#include "MacKit/Safari/FilledTabs.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString unknown = u"That snapshot is old or unknown. Read the page again."_s;

class SafariSnapshotStoreTest : public testing::Test {
protected:
    double now = 1000;
    SafariSnapshotStore store { [this] { return now; } };

    void put(const QString& id, qint64 window = 7, qint64 tab = 1)
    {
        SafariElement button;
        button.ref = u"w1"_s;
        button.kind = u"button"_s;
        store.put({ id, window, tab, u"https://shop.example"_s, u"https://shop.example/"_s, { { u"w1"_s, button } },
            { { u"w1"_s, u"k1"_s } }, now });
    }

    QString failure(const QString& id, qint64 window = 7, qint64 tab = 1)
    {
        try {
            store.entry(id, window, tab);
        } catch (const ActionError& error) {
            return error.message();
        }
        return u"found"_s;
    }
};

TEST_F(SafariSnapshotStoreTest, KeepsTheNewestEight)
{
    for (int n = 1; n <= 9; ++n)
        put(u"s"_s + QString::number(n));
    EXPECT_EQ(failure(u"s1"_s), unknown);
    EXPECT_FALSE(store.element(u"s1"_s, u"w1"_s));
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(failure(u"s"_s + QString::number(n)), u"found"_s) << n;
}

TEST_F(SafariSnapshotStoreTest, ReplacingAReadingKeepsTheOthers)
{
    for (int n = 1; n <= 8; ++n)
        put(u"s"_s + QString::number(n));
    put(u"s1"_s, 7, 2); // the same identifier again: still eight, s2 is now the oldest
    EXPECT_EQ(store.entry(u"s1"_s, 7, 2).tab, 2);
    put(u"s9"_s);
    EXPECT_EQ(failure(u"s2"_s), unknown);
    EXPECT_EQ(failure(u"s3"_s), u"found"_s);
}

TEST_F(SafariSnapshotStoreTest, ExpiresAfterTenMinutesOnlyThroughEntry)
{
    put(u"old"_s);
    now += 600;
    EXPECT_EQ(failure(u"old"_s), u"found"_s); // exactly 600 seconds still counts
    now += 1;
    const auto stale = store.element(u"old"_s, u"w1"_s);
    ASSERT_TRUE(stale); // age is not looked at here
    EXPECT_EQ(stale->second.kind, u"button"_s);
    EXPECT_EQ(stale->first.keys.at(u"w1"_s), u"k1"_s);
    EXPECT_EQ(failure(u"old"_s), unknown);
    EXPECT_FALSE(store.element(u"old"_s, u"w1"_s)); // removed by the lookup above
}

TEST_F(SafariSnapshotStoreTest, ATabIsMatchedByWindowAndPosition)
{
    put(u"s"_s, 7, 1);
    const QString otherTab = u"That snapshot is from another tab. Read this tab first."_s;
    EXPECT_EQ(failure(u"s"_s, 7, 2), otherTab);
    EXPECT_EQ(failure(u"s"_s, 8, 1), otherTab);
    EXPECT_TRUE(store.element(u"s"_s, u"w1"_s)); // the tab is not compared here
    EXPECT_FALSE(store.element(u"s"_s, u"w2"_s));
}

TEST(FilledTabsTest, MarksLastTenMinutes)
{
    double now = 5000;
    FilledTabs filled([&] { return now; });
    filled.mark(2, 1, std::nullopt);
    now += 599;
    EXPECT_TRUE(filled.isFresh(2, 1, std::nullopt));
    EXPECT_FALSE(filled.isFresh(2, 2, std::nullopt));
    now += 1;
    EXPECT_FALSE(filled.isFresh(2, 1, std::nullopt));
    now -= 300; // the mark is gone, not merely old: an earlier clock does not bring it back
    EXPECT_FALSE(filled.isFresh(2, 1, std::nullopt));
}

TEST(FilledTabsTest, AMarkInTheFutureStaysFresh)
{
    double now = 5000;
    FilledTabs filled([&] { return now; });
    filled.mark(2, 1, std::nullopt);
    now -= 3600; // the clock was set back
    EXPECT_TRUE(filled.isFresh(2, 1, std::nullopt));
}

TEST(FilledTabsTest, ASiteMarkCoversEveryTabInAnyLetterCase)
{
    double now = 5000;
    FilledTabs filled([&] { return now; });
    filled.mark(2, 1, u"https://Bank.Example"_s);
    EXPECT_TRUE(filled.isFresh(9, 4, u"HTTPS://bank.example"_s));
    EXPECT_FALSE(filled.isFresh(9, 4, u"https://other.example"_s));
    EXPECT_FALSE(filled.isFresh(9, 4, std::nullopt));
}

} // namespace
