#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Phone/SharedShortcutNames.h"
#include "DeviceBridge/Phone/ShortcutListAnswer.h"
#include "DeviceBridge/Phone/ShortcutListExecutor.h"
#include "Platform/MemoryKeychain.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

Job listJob(const JobKind& kind)
{
    Job made;
    made.id = u"list-1"_s;
    made.kind = kind;
    made.args = { { u"anything"_s, 1 } };
    return made;
}

// The answer's names and which starters are on the list.
std::string shape(const JSONValue& answer)
{
    std::string text;
    for (const JSONValue& shortcut : *answer.find(u"shortcuts"_s)->array())
        text += shortcut.find(u"name"_s)->string()->toStdString() + "; ";
    for (const JSONValue& starter : *answer.find(u"starters"_s)->array())
        text += starter.find(u"name"_s)->string()->toStdString() + (*starter.find(u"on_list"_s) == JSONValue(true) ? " on; " : " off; ");
    return text;
}

} // namespace

TEST(ShortcutListAnswer, listsTheAllowedNamesAndTheStartersOnTheListByTheirExactName)
{
    const JSONValue none = ShortcutListAnswer::answer({});
    EXPECT_EQ(shape(none), "Tandrel Open App off; Tandrel Focus off; ");
    EXPECT_EQ(*none[u"limit"_s]->string(), ShortcutListAnswer::iPhoneLimit);
    EXPECT_EQ(*none[u"how_to_add"_s]->string(), ShortcutListAnswer::addSteps(u"the shortcut"_s));
    EXPECT_TRUE(none[u"how_to_add"_s]->string()->startsWith(u"To let an AI agent run the shortcut, the person adds"_s));
    EXPECT_EQ(JSCompatibleJSON::utf8(none.find(u"starters"_s)->array()->at(0)),
        R"({"does":"Opens that app (Shortcuts' Open App).","input":"the app's bundle identifier, for example com.apple.Music","name":"Tandrel Open App","on_list":false})");

    EXPECT_EQ(shape(ShortcutListAnswer::answer({ u"Tandrel Focus"_s, u"tandrel open app"_s })),
        "Tandrel Focus; tandrel open app; Tandrel Open App off; Tandrel Focus on; ");
}

TEST(ShortcutListExecutor, answersItsNamesWhateverTheJobCarries)
{
    ShortcutListExecutor executor({ u"Morning"_s });
    EXPECT_EQ(executor.kinds(), std::vector { JobKind::shortcutList });
    EXPECT_EQ(executor.capabilities(), QStringList { u"shortcuts"_s });
    EXPECT_EQ(awaitTask(executor.run(listJob(JobKind::shortcutList))), ShortcutListAnswer::answer({ u"Morning"_s }));
    EXPECT_EQ(awaitTask(executor.describe(listJob(JobKind::shortcutList))), u"List the shortcuts you allow"_s);
    EXPECT_EQ(awaitTask(executor.alwaysAllowKey(listJob(JobKind::shortcutList))), std::nullopt);
    EXPECT_EQ(executorErrorOf(executor.run(listJob(JobKind::shortcutRun))),
        ExecutorError(u"Not a Shortcuts list action."_s, ErrorCode::failed));
}

TEST(SharedShortcutNames, keepsTheNamesInOneKeychainItemOfTheGroup)
{
    auto keychain = std::make_shared<MemoryKeychain>();
    const QString group = u"TEAM.app.tandrel.shared"_s;
    EXPECT_EQ(SharedShortcutNames::load(keychain, group, u"app.tandrel"_s), std::nullopt);

    const QStringList names { u"Say \"hi\""_s, u"Back\\slash/and/slashes"_s, u"Café für Zoë"_s, u"日記"_s };
    SharedShortcutNames::save(keychain, names, group, u"app.tandrel"_s);
    EXPECT_EQ(SharedShortcutNames::load(keychain, group, u"app.tandrel"_s), names);
    const KeychainItem item = SharedShortcutNames::store(keychain, group, u"app.tandrel"_s).item();
    EXPECT_EQ(item, (KeychainItem { KeychainItemClass::genericPassword, u"app.tandrel.shortcuts.shared"_s, u"allowed-shortcuts"_s, group }));
    EXPECT_EQ(SharedShortcutNames::load(keychain, u"other.group"_s, u"app.tandrel"_s), std::nullopt) << "another group's item";

    keychain->replace(item, "not json");
    EXPECT_EQ(SharedShortcutNames::load(keychain, group, u"app.tandrel"_s), std::nullopt) << "a damaged value is no list";
    keychain->refuseWrites(-25291);
    SharedShortcutNames::save(keychain, { u"lost"_s }, group, u"app.tandrel"_s);
    keychain->refuseReads(-25291);
    EXPECT_EQ(SharedShortcutNames::load(keychain, group, u"app.tandrel"_s), std::nullopt);
}

TEST(ShortcutListAnswer, decodesOnlyAListOfNames)
{
    EXPECT_EQ(ShortcutListAnswer::decode(std::nullopt), std::nullopt);
    EXPECT_EQ(ShortcutListAnswer::decode(u"[]"_s), QStringList {});
    EXPECT_EQ(ShortcutListAnswer::decode(u"not json"_s), std::nullopt);
    EXPECT_EQ(ShortcutListAnswer::decode(u"[\"a\", 1]"_s), std::nullopt);
    EXPECT_EQ(ShortcutListAnswer::decode(u"{\"a\": 1}"_s), std::nullopt);
    EXPECT_EQ(ShortcutListAnswer::encode({ u"a"_s, u"b\"c"_s }), u"[\"a\",\"b\\\"c\"]"_s);
}
