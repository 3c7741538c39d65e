/*
 * Runs the Mac always-allow store against in-memory switches and defaults, with a script library
 * in a temporary folder. A decision of one of the store's own kinds has two parts: a switch that
 * says whether it holds, and an index element in the defaults that lets it be listed. Other kinds
 * pass through to a fallback store that shares the same defaults. The tests reach past the store
 * to set or read one part alone, which shows which part decides and what is left when a write
 * fails or a bulk removal runs.
 */
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"

#include "DeviceBridge/Pipeline/DefaultsAlwaysAllowStore.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacKit/Scripts/ScriptLibrary.h"
#include "Platform/MemoryDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// A switch store whose writes fail, as a locked keychain's do.
class RefusingSwitchStore : public MemorySwitchStore {
public:
    void set(const QString&, bool) override { throw std::runtime_error("locked"); }
};

// A store that keeps what it holds and, once locked, refuses every write.
class LockableSwitchStore : public MemorySwitchStore {
public:
    // Turning off is a write too, so a locked store refuses to revoke as well as to grant. The
    // throw comes before the base class is reached, so a switch that was on still reads as on.
    void set(const QString& key, bool on) override
    {
        if (locked)
            throw std::runtime_error("locked");
        MemorySwitchStore::set(key, on);
    }
    bool locked = false;
};

// The members are initialised in the order they stand, and the store takes the library, the
// fallback and the defaults, so it has to stay last.
class MacAlwaysAllowStoreTest : public testing::Test {
protected:
    // The placeholder tells an index that was never written from one that was written and is now
    // empty.
    QStringList index() const { return defaults->stringList(MacAlwaysAllowStore::indexKey).value_or(QStringList { u"(none)"_s }); }
    // Asks the switches directly, because contains can say no for a switch that is on.
    bool switchOn(const JobKind& kind, const QString& target) const { return switches->isOn(MacAlwaysAllowStore::switchKey(kind, target)); }
    static QString element(const JobKind& kind, const QString& target) { return AlwaysAllowStore::combinedKey(kind, target); }

    QTemporaryDir folder;
    std::shared_ptr<ScriptLibrary> library = std::make_shared<ScriptLibrary>(folder.path());
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    // Shares one defaults object with the index. The two lists do not mix, because each has its
    // own key.
    std::shared_ptr<AlwaysAllowStore> fallback = std::make_shared<DefaultsAlwaysAllowStore>(defaults);
    std::shared_ptr<SwitchStore> switches = std::make_shared<MemorySwitchStore>();
    // The switches are handed over as a function, not as a pointer, so a test can assign another
    // store to the member later and the next call works with it.
    MacAlwaysAllowStore store { library, fallback, [this] { return switches; }, defaults };
};

} // namespace

TEST_F(MacAlwaysAllowStoreTest, keepsOwnDecisionsAsSignedSwitchesWithAnIndex)
{
    store.add(JobKind::macUIRead, u"com.apple.Notes"_s);
    store.add(JobKind::macUIRead, u"com.apple.Notes"_s);
    EXPECT_EQ(index(), QStringList { element(JobKind::macUIRead, u"com.apple.Notes"_s) }) << "a second add, one element";
    // The key is written out here instead of built with switchKey. A change in its form would
    // leave the switches already stored under keys that no lookup finds.
    EXPECT_TRUE(switches->isOn(u"allow.mac.ui.read.com.apple.Notes"_s));
    EXPECT_TRUE(store.contains(JobKind::macUIRead, u"com.apple.Notes"_s));

    // The switch goes off without the store's knowledge, so the index element stays behind. Both
    // contains and all have to ask the switch.
    switches->set(MacAlwaysAllowStore::switchKey(JobKind::macUIRead, u"com.apple.Notes"_s), false);
    EXPECT_FALSE(store.contains(JobKind::macUIRead, u"com.apple.Notes"_s)) << "the switch is the trust, not the index";
    EXPECT_TRUE(store.all().empty()) << "nor is an element without its switch listed";

    store.add(JobKind::shortcutList, u"Morning"_s);
    EXPECT_TRUE(fallback->contains(JobKind::shortcutList, u"Morning"_s)) << "other kinds go to the fallback";
    store.remove(JobKind::shortcutList, u"Morning"_s);
    EXPECT_FALSE(store.contains(JobKind::shortcutList, u"Morning"_s));

    // From here every switch write throws. The error must not leave add, and the index must not
    // gain an element for a switch that was never set.
    switches = std::make_shared<RefusingSwitchStore>();
    store.add(JobKind::macUIScreenshot, u"com.apple.Notes"_s);
    EXPECT_FALSE(index().contains(element(JobKind::macUIScreenshot, u"com.apple.Notes"_s))) << "no switch, no index element";
}

TEST_F(MacAlwaysAllowStoreTest, neverAllowsAKindThatChangesThings)
{
    store.add(JobKind::macUIAct, u"com.apple.Notes"_s);
    store.add(JobKind::macScriptRun, u"Backup"_s);
    // The placeholder shows that the index key was not written at all, not even with an empty
    // list.
    EXPECT_EQ(index(), QStringList { u"(none)"_s });
    EXPECT_FALSE(fallback->contains(JobKind::macScriptRun, u"Backup"_s));
    // Sets what add refuses to set. The answer must depend on the kind as well, or a switch left
    // on would be enough to allow an action.
    switches->set(MacAlwaysAllowStore::switchKey(JobKind::macUIAct, u"com.apple.Notes"_s), true);
    EXPECT_FALSE(store.contains(JobKind::macUIAct, u"com.apple.Notes"_s)) << "even with its switch on";
    // Pins the number of kinds held to change things, so adding or dropping one has to be done
    // knowingly here too.
    EXPECT_EQ(MacAlwaysAllowStore::changeKinds().size(), 13u);
}

TEST_F(MacAlwaysAllowStoreTest, listsTheFallbackFirstAndOnlyWhatIsTrusted)
{
    fallback->add(JobKind::shortcutList, u"Morning"_s);
    // Goes straight into the fallback, past the refusal in the store's own add, so that all has an
    // entry to filter out.
    fallback->add(JobKind::macScriptRun, u"Backup"_s);
    store.add(JobKind::macFilesRead, u"/Users/me/Documents"_s);
    store.add(JobKind::macUIRead, u"com.apple.Notes"_s);
    // An element is the kind, the separator U+001F and the target. This one ends at the separator,
    // so its target is empty, and it has no switch.
    defaults->setValue(MacAlwaysAllowStore::indexKey, index() + QStringList { JobKind::macUIRead.rawValue + u'\u001f' });
    // After the fallback's entry come the index elements in the order they were added, files
    // before the app. The planted script entry and the element without a target are both left out.
    EXPECT_EQ(store.all(), (std::vector<AlwaysAllowStore::Entry> { { JobKind::shortcutList, u"Morning"_s },
                               { JobKind::macFilesRead, u"/Users/me/Documents"_s }, { JobKind::macUIRead, u"com.apple.Notes"_s } }));

    store.removeAllApps();
    EXPECT_TRUE(index().contains(JobKind::macUIRead.rawValue + u'\u001f')) << "an element with an empty target is no app's";
    // A null target has to match the empty one, and the element goes although no switch was ever
    // set for it.
    store.remove(JobKind::macUIRead, QString());
    EXPECT_FALSE(index().contains(JobKind::macUIRead.rawValue + u'\u001f'));
}

TEST_F(MacAlwaysAllowStoreTest, revokesAppsAndFoldersInBulk)
{
    store.add(JobKind::macUIRead, u"com.apple.Notes"_s);
    store.add(JobKind::macUIScreenshot, u"com.apple.Notes"_s);
    store.add(JobKind::macSafariRead, u"example.com"_s);
    store.add(JobKind::macFilesList, u"/Users/me/Documents"_s);
    store.add(JobKind::macFilesRead, u"/Users/me/Documents/Taxes"_s);

    // Paths are compared whole, not as prefixes: Documents goes, while Documents/Taxes keeps both
    // its switch and its element.
    store.removeFolder(u"/Users/me/Documents"_s);
    EXPECT_FALSE(switchOn(JobKind::macFilesList, u"/Users/me/Documents"_s));
    EXPECT_TRUE(switchOn(JobKind::macFilesRead, u"/Users/me/Documents/Taxes"_s)) << "a sub-folder has its own decision";

    store.removeAllApps();
    // Sites read in Safari count as apps here, and so do app reads and screenshots. Of five
    // decisions one went with the folder and three go now, which leaves the sub-folder's.
    EXPECT_EQ(index(), QStringList { element(JobKind::macFilesRead, u"/Users/me/Documents/Taxes"_s) });
    EXPECT_FALSE(switchOn(JobKind::macUIRead, u"com.apple.Notes"_s));
    EXPECT_FALSE(switchOn(JobKind::macSafariRead, u"example.com"_s));
}

TEST_F(MacAlwaysAllowStoreTest, startUpClearsEveryDecisionThatChangesThings)
{
    store.add(JobKind::macUIRead, u"com.apple.Notes"_s);
    const QString act = element(JobKind::macUIAct, u"com.apple.Notes"_s);
    // The store's add refuses this kind, so the switch and the index element are planted by hand,
    // as is the fallback's raw list below.
    switches->set(MacAlwaysAllowStore::switchKey(JobKind::macUIAct, u"com.apple.Notes"_s), true);
    defaults->setValue(MacAlwaysAllowStore::indexKey, index() + QStringList { act });
    defaults->setValue(DefaultsAlwaysAllowStore::standardKey,
        QStringList { element(JobKind::macScriptRun, u"Backup"_s), element(JobKind::shortcutList, u"Morning"_s) });
    SavedScript script;
    script.name = u"Backup"_s;
    script.source = u"return 1"_s;
    library->save(script);
    library->setAlwaysAllow(true, u"Backup"_s);
    // Without a hash at this point the last check of the test would pass even if nothing had been
    // cleared.
    ASSERT_TRUE(library->all().front().alwaysAllowedHash);

    // One call has to clean four places: the index, the switches, the fallback's list and the hash
    // in the script library. In each of the two lists a harmless decision sits beside the changing
    // one and must survive.
    store.removeAllChanges();
    EXPECT_EQ(index(), QStringList { element(JobKind::macUIRead, u"com.apple.Notes"_s) }) << "an app-read decision stays";
    EXPECT_FALSE(switchOn(JobKind::macUIAct, u"com.apple.Notes"_s));
    EXPECT_EQ(fallback->all(), (std::vector<AlwaysAllowStore::Entry> { { JobKind::shortcutList, u"Morning"_s } }));
    EXPECT_EQ(library->all().front().alwaysAllowedHash, std::nullopt);
}

TEST(MacAlwaysAllowStore, labelsItsChoices)
{
    // A kind without a label offers no such choice, which fits the kinds that change things.
    struct Case {
        JobKind kind;
        std::optional<QString> label;
    } cases[] = {
        { JobKind::macUIRead, u"Read what Notes shows without asking"_s },
        { JobKind::macUIScreenshot, u"See pictures of Notes's window without asking"_s },
        { JobKind::macFilesList, u"See what is in Taxes without asking"_s },
        { JobKind::macFilesRead, u"Read files in Taxes without asking"_s },
        { JobKind::macSafariTabs, u"See your open Safari tabs without asking"_s },
        { JobKind::macSafariOpen, u"Open pages on Notes in Safari without asking"_s },
        { JobKind::macSafariRead, u"Read pages on Notes in Safari without asking"_s },
        { JobKind::macUIAct, std::nullopt },
        { JobKind::macSafariAct, std::nullopt },
    };
    for (const Case& c : cases) {
        // The file kinds get a whole path and the label shows its last part: /Users/me/Taxes
        // becomes Taxes. The other kinds get a plain name, which the label for the open tabs
        // leaves out.
        const QString target = c.kind == JobKind::macFilesList || c.kind == JobKind::macFilesRead ? u"/Users/me/Taxes"_s : u"Notes"_s;
        EXPECT_EQ(MacAlwaysAllowStore::choiceLabel(c.kind, target), c.label) << c.kind.rawValue.toStdString();
    }
}

TEST_F(MacAlwaysAllowStoreTest, aDecisionWhoseSwitchCannotBeTurnedOffStaysListedAndSaysWhy)
{
    // Kept under its own type as well, since the fixture's pointer is to the base class and has no
    // lock to set.
    auto lockable = std::make_shared<LockableSwitchStore>();
    switches = lockable;
    const QString notes = u"com.apple.Notes"_s;
    store.add(JobKind::macUIRead, notes);
    store.add(JobKind::macFilesRead, u"/Users/me/Documents"_s);
    lockable->locked = true;

    // The error comes back as a value and is not thrown. A null pointer means that the decision is
    // gone.
    const std::exception_ptr failure = store.withdraw(JobKind::macUIRead, notes);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    EXPECT_TRUE(store.contains(JobKind::macUIRead, notes)) << "the right is still in force";
    EXPECT_TRUE(index().contains(element(JobKind::macUIRead, notes))) << "so it is still listed";
    store.remove(JobKind::macUIRead, notes);
    EXPECT_TRUE(index().contains(element(JobKind::macUIRead, notes))) << "remove keeps it too, without a word";

    // The switches are still locked. Unlike remove, removeFolder drops the element even when the
    // switch cannot be written.
    store.removeFolder(u"/Users/me/Documents"_s);
    EXPECT_FALSE(index().contains(element(JobKind::macFilesRead, u"/Users/me/Documents"_s))) << "a folder's decisions go with it";

    lockable->locked = false;
    // The failed attempts left the switch and its element in step, so the same call can simply be
    // made again once the lock is off.
    EXPECT_FALSE(store.withdraw(JobKind::macUIRead, notes));
    EXPECT_FALSE(store.contains(JobKind::macUIRead, notes));
    EXPECT_FALSE(index().contains(element(JobKind::macUIRead, notes)));
    store.add(JobKind::shortcutList, u"Morning"_s);
    EXPECT_FALSE(store.withdraw(JobKind::shortcutList, u"Morning"_s)) << "the fallback's kinds";
    EXPECT_FALSE(fallback->contains(JobKind::shortcutList, u"Morning"_s));
}
