/*
 * Shares and withdraws folders through FolderGrants and checks the two places where a grant is
 * kept: a list of paths in the defaults and a switch named after the folder. A folder counts only
 * if it is in the list, its switch is on and it may still be shared at the time of asking. The
 * tests change one of these behind the object's back and then ask all() again.
 */
#include "MacBridge/Files/FolderGrants.h"

#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Files/FileAccess.h"
#include "Platform/MemoryDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// A store whose writes fail, as a locked keychain's would.
struct RefusingSwitches : MemorySwitchStore {
    // Only writing fails. Reading is inherited and finds nothing turned on.
    void set(const QString&, bool) override { throw std::runtime_error("The keychain refused."); }
};

// The home path is made canonical first, because a temporary folder may lie behind a link and the
// results are compared as canonical paths. The getter returns the current member, so a test can
// swap the store under an existing FolderGrants.
struct FolderGrantsTest : ::testing::Test {
    QTemporaryDir temporary;
    QString home = FileAccess::canonical(temporary.path());
    QString work = home + QStringLiteral("/Work");
    QString photos = home + QStringLiteral("/Photos");
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<SwitchStore> switches = std::make_shared<MemorySwitchStore>();
    FolderGrants grants { defaults, [this] { return switches; }, home };

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(QDir().mkpath(photos));
    }
};

} // namespace

TEST_F(FolderGrantsTest, sharesFoldersCanonicallyOnceEach)
{
    // The link and the folder it leads to have to become one entry, and the trailing slash on
    // Photos has to go.
    ASSERT_TRUE(QFile::link(work, home + QStringLiteral("/shortcut")));
    grants.add(photos + QStringLiteral("/"));
    grants.add(home + QStringLiteral("/shortcut"));
    grants.add(work);
    EXPECT_EQ(grants.all(), (QStringList { photos, work }));
    EXPECT_EQ(defaults->stringList(FolderGrants::defaultsKey), (QStringList { photos, work }));
    EXPECT_TRUE(switches->isOn(QStringLiteral("folder.") + work));

    grants.remove(work);
    EXPECT_EQ(grants.all(), QStringList { photos });
    EXPECT_FALSE(switches->isOn(QStringLiteral("folder.") + work));
}

TEST_F(FolderGrantsTest, refusedFolderIsNotShared)
{
    try {
        grants.add(home);
        ADD_FAILURE() << "shared";
    } catch (const ActionError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Pick a smaller folder. Sharing your whole home folder would share everything."));
    }
    // An invalid QVariant means the key was never written, which is stricter than an empty list.
    EXPECT_EQ(defaults->value(FolderGrants::defaultsKey), QVariant());
    EXPECT_FALSE(switches->isOn(QStringLiteral("folder.") + home));
}

TEST_F(FolderGrantsTest, onlySwitchedOnFoldersThatMayStillBeSharedCount)
{
    grants.add(work);
    grants.add(photos);
    // Written into the defaults without its switch.
    const QString forged = home + QStringLiteral("/Forged");
    ASSERT_TRUE(QDir().mkpath(forged));
    defaults->setValue(FolderGrants::defaultsKey, QStringList { forged, photos, work });
    // Now leads into the system.
    ASSERT_TRUE(QDir(photos).removeRecursively());
    // Photos is still listed and switched on, but now resolves to a system folder, so it must drop
    // out when the list is read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/lib"), photos));
    EXPECT_EQ(grants.all(), QStringList { work });
}

TEST_F(FolderGrantsTest, switchStoreFailureIsThrownOnAddAndIgnoredOnRemove)
{
    grants.add(work);
    switches = std::make_shared<RefusingSwitches>();
    // When the switch can't be set, the list must stay as it was, with Work alone.
    EXPECT_THROW(grants.add(photos), std::runtime_error);
    EXPECT_EQ(defaults->stringList(FolderGrants::defaultsKey), QStringList { work });
    // Removal goes through although the switch can't be turned off: without its entry in the list
    // the folder no longer counts.
    grants.remove(work);
    EXPECT_EQ(defaults->stringList(FolderGrants::defaultsKey), QStringList());
}
