#include "DeviceBridge/Pipeline/DefaultsAlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "Platform/MemoryDefaults.h"
#include "Platform/SettingsDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using Entries = std::vector<AlwaysAllowStore::Entry>;
const QString us(QChar(AlwaysAllowStore::unitSeparator));
QString operator"" _q(const char* text, std::size_t) { return QString::fromUtf8(text); }

// Both stores keep the same contract.
template <typename Store>
void keepsTheContract(Store& store)
{
    EXPECT_FALSE(store.contains(JobKind("shortcut.run"), "Morning"));
    store.add(JobKind("shortcut.run"), "Morning");
    store.add(JobKind("shortcut.run"), "Morning");
    store.add(JobKind("mac.ui.click"), "Finder");
    EXPECT_TRUE(store.contains(JobKind("shortcut.run"), "Morning"));
    EXPECT_FALSE(store.contains(JobKind("shortcut.run"), "Evening"));
    EXPECT_EQ(store.all(), (Entries { { JobKind("mac.ui.click"), "Finder" }, { JobKind("shortcut.run"), "Morning" } }));
    store.remove(JobKind("shortcut.run"), "Morning");
    store.remove(JobKind("shortcut.run"), "never there");
    EXPECT_FALSE(store.contains(JobKind("shortcut.run"), "Morning"));
    EXPECT_EQ(store.all(), (Entries { { JobKind("mac.ui.click"), "Finder" } }));
}

TEST(AlwaysAllowStoreTest, MemoryStore)
{
    MemoryAlwaysAllowStore store;
    keepsTheContract(store);
    store.add(JobKind("files.read"), "");
    EXPECT_EQ(store.all(), (Entries { { JobKind("files.read"), "" }, { JobKind("mac.ui.click"), "Finder" } })) << "kind, bar, nothing";
}

TEST(AlwaysAllowStoreTest, DefaultsStoreKeepsOneSortedArrayAcrossRestarts)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("defaults.ini");
    {
        DefaultsAlwaysAllowStore store(std::make_shared<SettingsDefaults>(file));
        keepsTheContract(store);
        store.add(JobKind("a.kind"), "z");
    }
    auto defaults = std::make_shared<SettingsDefaults>(file);
    EXPECT_EQ(defaults->stringList("bridge.alwaysAllow"),
              (QStringList { "a.kind"_q + us + "z"_q, "mac.ui.click"_q + us + "Finder"_q }));
    EXPECT_TRUE(DefaultsAlwaysAllowStore(defaults).contains(JobKind("mac.ui.click"), "Finder"));
}

TEST(AlwaysAllowStoreTest, DefaultsStoreSkipsMalformedEntries)
{
    auto defaults = std::make_shared<MemoryDefaults>();
    defaults->setValue("custom.key", QStringList {
        "no separator", "kind"_q + us, us + "key"_q, "ok.kind"_q + us + "key"_q, us + "lead"_q + us + "x"_q, "two"_q + us + us + "parts"_q,
    });
    DefaultsAlwaysAllowStore store(defaults, "custom.key");
    EXPECT_EQ(store.all(), (Entries { { JobKind("lead"), "x" }, { JobKind("ok.kind"), "key" }, { JobKind("two"), us + "parts"_q } }));

    defaults->setValue("custom.key", QStringLiteral("not a list"));
    EXPECT_TRUE(store.all().empty());
    EXPECT_FALSE(store.contains(JobKind("ok.kind"), "key"));
    store.add(JobKind("ok.kind"), "key");
    EXPECT_EQ(defaults->stringList("custom.key"), QStringList { "ok.kind"_q + us + "key"_q });
}

} // namespace
} // namespace tandrel
