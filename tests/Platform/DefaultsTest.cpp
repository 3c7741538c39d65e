/*
 * Holds several Defaults stores to the same rules through one parameterised suite, then checks two
 * of them more closely. Each DefaultsVariant can open a store on a folder; a test writes through
 * the first store and reads through reopened(). The SettingsDefaults tests exchange files with
 * plain QSettings in both directions. The last test records the signals of ObservableDefaults.
 */
#include "Platform/MemoryDefaults.h"
#include "Platform/ObservableDefaults.h"
#include "Platform/SettingsDefaults.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tandrel {
namespace {

// Each variant gives a store and a way to read the same values back "after a restart".
struct DefaultsVariant {
    // Becomes the last part of the test's name, so it must be unique and made of characters
    // GoogleTest allows there, such as letters and digits.
    const char* name;
    // Called twice with the same folder, it must give a store on the same data when persists is
    // true, because that is how values are read back.
    std::function<std::shared_ptr<Defaults>(const QString& folder)> open;
    // False for the memory store: a second one would start empty, so reopened() hands back the
    // first.
    bool persists;
};

class DefaultsTest : public testing::TestWithParam<DefaultsVariant> {
protected:
    QTemporaryDir folder;
    // Initialised from folder, which must therefore stay declared above it.
    std::shared_ptr<Defaults> defaults = GetParam().open(folder.path());
    // The first store is still alive when the second opens the file, so values must be on disk by
    // then and cannot wait for its destructor.
    std::shared_ptr<Defaults> reopened() { return GetParam().persists ? GetParam().open(folder.path()) : defaults; }
};

TEST_P(DefaultsTest, ValuesKeepTheirTypesAcrossARestart)
{
    defaults->setValue("a.flag", true);
    // Written as an int and read as a double, so the two number types count as one.
    defaults->setValue("a.number", 3);
    defaults->setValue("a.text", QStringLiteral("true"));
    // A list of one must not come back as a plain text, and the U+001F inside it must not split it
    // in two.
    defaults->setValue("a.one", QStringList { QStringLiteral("only\u001fone") });
    // An empty list is a value of its own: it reads back as an empty list, while an absent key
    // gives nullopt.
    defaults->setValue("a.none", QStringList {});
    defaults->setValue("a.two", QStringList { "x", "y, z" });

    const auto after = reopened();
    EXPECT_EQ(after->boolValue("a.flag"), true);
    EXPECT_EQ(after->doubleValue("a.number"), 3.0);
    EXPECT_EQ(after->stringValue("a.text"), QStringLiteral("true"));
    EXPECT_EQ(after->boolValue("a.text"), std::nullopt) << "a text is never a bool";
    EXPECT_EQ(after->stringList("a.one"), QStringList { QStringLiteral("only\u001fone") });
    EXPECT_EQ(after->stringList("a.none"), QStringList {});
    EXPECT_EQ(after->stringList("a.two"), (QStringList { "x", "y, z" }));
    EXPECT_EQ(after->stringList("a.text"), std::nullopt);
    EXPECT_EQ(after->stringList("a.absent"), std::nullopt);
}

// One number among the texts makes stringList refuse the whole list and not drop the odd item,
// though value() still returns it.
TEST_P(DefaultsTest, MixedListIsNotATextList)
{
    defaults->setValue("mixed", QVariantList { QStringLiteral("a"), 1 });
    EXPECT_EQ(reopened()->stringList("mixed"), std::nullopt);
    EXPECT_TRUE(reopened()->value("mixed").isValid());
}

TEST_P(DefaultsTest, RemoveAndInvalidValueDropTheKey)
{
    defaults->setValue("gone", true);
    defaults->remove("gone");
    defaults->setValue("cleared", 1);
    // Setting an invalid QVariant acts as a removal, so the 1 stored before it must be gone.
    defaults->setValue("cleared", QVariant());
    EXPECT_FALSE(reopened()->value("gone").isValid());
    EXPECT_FALSE(reopened()->value("cleared").isValid());
}

INSTANTIATE_TEST_SUITE_P(Variants, DefaultsTest,
    testing::Values(
        DefaultsVariant { "memory", [](const QString&) { return std::make_shared<MemoryDefaults>(); }, false },
        DefaultsVariant { "settings",
            [](const QString& folder) { return std::make_shared<SettingsDefaults>(folder + "/defaults.ini"); }, true },
        DefaultsVariant { "observable",
            [](const QString& folder) {
                // Every open wraps a new SettingsDefaults, so a value can only come back if the
                // wrapper passed it through to the file.
                return std::make_shared<ObservableDefaults>(std::make_shared<SettingsDefaults>(folder + "/defaults.ini"));
            },
            true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsDefaultsTest, TextWrittenByAnotherProgramReadsAsText)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/defaults.ini";
    {
        // QSettings writes its changes at the latest when it is destroyed, so the block must end
        // before the file is read. It knows nothing of how SettingsDefaults marks types, and the
        // bare text must still read as text.
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue("plain", QStringLiteral("hello"));
    }
    EXPECT_EQ(SettingsDefaults(file).stringValue("plain"), QStringLiteral("hello"));
}

// The file stays the INI file QSettings reads: what QSettings wrote there loads and survives a change,
// and texts and keys that need its escapes read back through QSettings as they were written.
TEST(SettingsDefaultsTest, WritesTheIniFileQSettingsReads)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/defaults.ini";
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue("by.hand", QStringList { "a", "b" });
        raw.setValue("Group/inner", QStringLiteral("x"));
    }
    // This temporary store loads the file, changes one key and is gone at the end of the
    // statement, so the two entries written by hand must survive its rewrite.
    SettingsDefaults(file).setValue("td.flag", true);
    {
        const QSettings raw(file, QSettings::IniFormat);
        EXPECT_EQ(raw.value("by.hand").toStringList(), (QStringList { "a", "b" }));
        EXPECT_EQ(raw.value("Group/inner").toString(), QStringLiteral("x"));
    }
    EXPECT_EQ(SettingsDefaults(file).boolValue("td.flag"), true);

    // Each entry strains one part of the format: separators, outer spaces, quotes, a leading @
    // that QSettings gives a meaning, the special General group. In "controls" every control
    // character is followed by a hex digit, so U+0001 and f must not merge into U+001F. Its length
    // of 6 is passed because the text contains a null character.
    const QMap<QString, QVariant> values {
        { "plain", QStringLiteral("text") },
        { "separators", QStringLiteral("a, b; c = d") },
        { "spaced", QStringLiteral("  both ends  ") },
        { "escapes", QStringLiteral("quote \" back\\slash tab\t line\n") },
        { "controls", QString::fromUtf16(u"\u0001f\u001fA\u0000b", 6) },
        { "at", QStringLiteral("@Variant(not one)") },
        { "empty", QString() },
        { "wide", QStringLiteral("ünï 😀 中") },
        { "with space/and%percent", QStringLiteral("keyed") },
        { "General/in a group", QStringLiteral("g") },
        { "ünï", QStringLiteral("u") },
        { "list", QStringList { "one", "two, three" } },
    };
    const QString escaped = folder.path() + "/escaped.ini";
    QFile written(escaped);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    // The test writes the bytes itself, so what is judged is the text from iniText alone and not
    // how a store saves it.
    written.write(SettingsDefaults::iniText(values));
    written.close();
    const QSettings read(escaped, QSettings::IniFormat);
    EXPECT_EQ(read.status(), QSettings::NoError);
    // The loop below looks up known keys only; the count also catches a key that was split or
    // added.
    EXPECT_EQ(read.allKeys().size(), values.size());
    for (auto it = values.begin(); it != values.end(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(ObservableDefaultsTest, SaysEachKeyItWritesOrRemoves)
{
    const auto inner = std::make_shared<MemoryDefaults>();
    ObservableDefaults defaults(inner);
    QStringList changed;
    // Sender and receiver share a thread, so the lambda runs inside each call and the list is
    // complete when it is checked.
    QObject::connect(&defaults, &ObservableDefaults::changed, [&](const QString& key) { changed << key; });

    defaults.setValue("onboarding.done", true);
    // Writing the same value again is still announced, and so is removing a key that was never
    // set. The write made directly on inner is not, so four calls on defaults and inner give three
    // entries.
    defaults.setValue("onboarding.done", true);
    defaults.remove("settings.tab");
    inner->setValue("behind.its.back", 1);

    EXPECT_EQ(changed, QStringList({ "onboarding.done", "onboarding.done", "settings.tab" }));
    EXPECT_EQ(inner->boolValue("onboarding.done"), true);
}

} // namespace
} // namespace tandrel
