/*
 * Tests SafariSnapshotStore, which holds page readings by identifier, and FilledTabs, which tracks
 * filled passwords by binding. The store tests share a fixture whose fake clock and fixed reading
 * let them check eviction, expiry and tab matching without waiting. Lookups through entry throw
 * when they fail and can delete, while element only reports what is held, so the order of the two
 * calls matters within a test.
 */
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
    // The store asks this closure for the time, so a test ages readings by adding to now.
    SafariSnapshotStore store { [this] { return now; } };

    void put(const QString& id, qint64 window = 7, qint64 tab = 1)
    {
        SafariElement button;
        button.ref = u"w1"_s;
        button.kind = u"button"_s;
        store.put({ id, window, tab, u"https://shop.example"_s, u"https://shop.example/"_s, { { u"w1"_s, button } },
            { { u"w1"_s, u"k1"_s } }, now });
    }

    // Turns the thrown ActionError into its text so that a refusal and a hit compare alike. The
    // lookup has a side effect: an expired reading is gone afterwards.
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
    // Two mismatched lookups have not removed the reading, unlike a lookup of an expired one.
    EXPECT_TRUE(store.element(u"s"_s, u"w1"_s)); // the tab is not compared here
    EXPECT_FALSE(store.element(u"s"_s, u"w2"_s));
}

TEST(FilledTabsTest, MarksKeepTheirOriginAndCleanTheirPassword)
{
    FilledTabs filled;
    const QString first = filled.newBinding();
    const QString second = filled.newBinding();
    EXPECT_NE(first, second);
    filled.mark({ u"https://Bank.Example"_s, u"https://www.bank.example"_s }, first, "hunter2!");
    // With no origins, this mark turns up only in the unfiltered list, yet its password is still
    // cleaned.
    filled.mark({}, second, "Zq8-kT.v");
    EXPECT_EQ(filled.bindings(u"HTTPS://bank.example"_s), QStringList { first });
    EXPECT_EQ(filled.bindings(u"https://www.bank.example"_s), QStringList { first });
    EXPECT_EQ(filled.bindings(), (QStringList { first, second }));
    // Matching ignores case and also catches the percent-encoded form, where %21 stands for the
    // exclamation mark.
    EXPECT_EQ(filled.cleaned(u"t HUNTER2! hunter2%21 zq8-kt.v"_s), u"t [password] [password] [password]"_s);
    filled.drop({ first });
    EXPECT_EQ(filled.bindings(), QStringList { second });
    EXPECT_EQ(filled.cleaned(u"hunter2!"_s), u"hunter2!"_s) << "a dropped mark forgets its password";
}

TEST(FilledTabsTest, AFillAndAnAgentScriptNeverOverlap)
{
    FilledTabs filled;
    {
        // The named section holds until this block closes, which is what lets the fill start
        // afterwards. The unnamed one two statements on ends with its own statement.
        const FilledTabs::Section script = filled.enterScript();
        ASSERT_TRUE(script);
        EXPECT_TRUE(filled.enterScript()) << "scripts may run side by side";
        EXPECT_FALSE(filled.enterFill());
    }
    const FilledTabs::Section fill = filled.enterFill();
    ASSERT_TRUE(fill);
    EXPECT_TRUE(filled.enterFill());
    EXPECT_FALSE(filled.enterScript());
}

} // namespace
