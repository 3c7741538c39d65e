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
    EXPECT_FALSE(store.contains("shortcut.run", "Morning"));
    store.add("shortcut.run", "Morning");
    store.add("shortcut.run", "Morning");
    store.add("mac.ui.click", "Finder");
    EXPECT_TRUE(store.contains("shortcut.run", "Morning"));
    EXPECT_FALSE(store.contains("shortcut.run", "Evening"));
    EXPECT_EQ(store.all(), (Entries { { "mac.ui.click", "Finder" }, { "shortcut.run", "Morning" } }));
    store.remove("shortcut.run", "Morning");
    store.remove("shortcut.run", "never there");
    EXPECT_FALSE(store.contains("shortcut.run", "Morning"));
    EXPECT_EQ(store.all(), (Entries { { "mac.ui.click", "Finder" } }));
}

TEST(AlwaysAllowStoreTest, MemoryStore)
{
    MemoryAlwaysAllowStore store;
    keepsTheContract(store);
    store.add("files.read", "");
    EXPECT_EQ(store.all(), (Entries { { "files.read", "" }, { "mac.ui.click", "Finder" } })) << "kind, bar, nothing";
}

TEST(AlwaysAllowStoreTest, DefaultsStoreKeepsOneSortedArrayAcrossRestarts)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("defaults.ini");
    {
        DefaultsAlwaysAllowStore store(std::make_shared<SettingsDefaults>(file));
        keepsTheContract(store);
        store.add("a.kind", "z");
    }
    auto defaults = std::make_shared<SettingsDefaults>(file);
    EXPECT_EQ(defaults->stringList("bridge.alwaysAllow"),
              (QStringList { "a.kind"_q + us + "z"_q, "mac.ui.click"_q + us + "Finder"_q }));
    EXPECT_TRUE(DefaultsAlwaysAllowStore(defaults).contains("mac.ui.click", "Finder"));
}

TEST(AlwaysAllowStoreTest, DefaultsStoreSkipsMalformedEntries)
{
    auto defaults = std::make_shared<MemoryDefaults>();
    defaults->setValue("custom.key", QStringList {
        "no separator", "kind"_q + us, us + "key"_q, "ok.kind"_q + us + "key"_q, us + "lead"_q + us + "x"_q, "two"_q + us + us + "parts"_q,
    });
    DefaultsAlwaysAllowStore store(defaults, "custom.key");
    EXPECT_EQ(store.all(), (Entries { { "lead", "x" }, { "ok.kind", "key" }, { "two", us + "parts"_q } }));

    defaults->setValue("custom.key", QStringLiteral("not a list"));
    EXPECT_TRUE(store.all().empty());
    EXPECT_FALSE(store.contains("ok.kind", "key"));
    store.add("ok.kind", "key");
    EXPECT_EQ(defaults->stringList("custom.key"), QStringList { "ok.kind"_q + us + "key"_q });
}

} // namespace
} // namespace tandrel
