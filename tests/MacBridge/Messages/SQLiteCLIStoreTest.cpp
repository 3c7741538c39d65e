#include "MacBridge/Messages/SQLiteCLIStore.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacKit/Actions/MacActions.h"
#include "support/Await.h"
#include "support/ChatDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct SQLiteCLIStoreTest : ::testing::Test {
    QTemporaryDir folder;
    QString database = folder.filePath(u"chat.db"_s);

    // A store whose shell is the given program, or missing.
    SQLiteCLIStore storeWith(std::optional<QString> shell)
    {
        return SQLiteCLIStore(database, std::make_shared<MacActions>(Programs({ { SQLiteCLIStore::program, shell } })));
    }
    SQLiteCLIStore store() { return SQLiteCLIStore(database, std::make_shared<MacActions>(Programs())); }

    // A stand-in shell that prints the given answer and ends with the given status.
    QString fakeShell(const QByteArray& printed, const QByteArray& errors = {}, int status = 0)
    {
        const QString path = folder.filePath(u"sqlite3"_s);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' '" + printed + "'\nprintf '%s' '" + errors + "' >&2\nexit "
            + QByteArray::number(status) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }

    static std::optional<QString> failure(SQLiteCLIStore store, const QString& statement)
    {
        try {
            awaitTask(store.rows(statement));
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error.code(), ErrorCode::failed);
            return error.message();
        }
        return std::nullopt;
    }
};

std::string text(const std::vector<JSONObject>& rows)
{
    JSONArray array(rows.begin(), rows.end());
    return JSCompatibleJSON::utf8(JSONValue(std::move(array))).toStdString();
}

} // namespace

TEST_F(SQLiteCLIStoreTest, givesTheRowsOfAStatementKeyedByTheirAliases)
{
    ChatDatabase::create(database);
    EXPECT_EQ(text(awaitTask(store().rows(u"SELECT ROWID AS id, text AS t, date AS d FROM message WHERE ROWID IN (1, 3) ORDER BY ROWID"_s))),
        R"([{"d":700000000,"id":1,"t":"Hi from one"},{"d":700000200000000000,"id":3,"t":null}])");
    EXPECT_EQ(awaitTask(store().rows(u"SELECT * FROM message WHERE ROWID > 1000"_s)).size(), 0u)
        << "the shell prints nothing for no rows";
}

TEST_F(SQLiteCLIStoreTest, opensTheHistoryReadOnly)
{
    ChatDatabase::create(database);
    EXPECT_EQ(failure(store(), u"DELETE FROM message"_s), SQLiteCLIStore::unreadableText);
    EXPECT_EQ(text(awaitTask(store().rows(u"SELECT count(*) AS n FROM message"_s))), R"([{"n":9}])");
}

TEST_F(SQLiteCLIStoreTest, saysWhyTheHistoryCouldNotBeRead)
{
    EXPECT_EQ(failure(store(), u"SELECT 1"_s), SQLiteCLIStore::fullDiskAccessText) << "no database at all";
    EXPECT_EQ(SQLiteCLIStore::fullDiskAccessText,
        u"Tandrel can't open the Messages history on this Mac yet. The user can allow it in System Settings, Privacy "
        "& Security, Full Disk Access (turn on Tandrel), then try again."_s);

    ChatDatabase::run(database, u"CREATE TABLE other (x);"_s);
    EXPECT_EQ(failure(store(), u"SELECT ROWID FROM message"_s), u"Messages' history could not be read on this Mac."_s)
        << "a database without the tables";

    const struct {
        const char* name;
        QByteArray errors;
        QString text;
    } cases[] = {
        { "denied by the system", "Error: authorization denied", SQLiteCLIStore::fullDiskAccessText },
        { "not permitted, in capitals", "Error: Operation Not Permitted", SQLiteCLIStore::fullDiskAccessText },
        { "not authorized", "not authorized", SQLiteCLIStore::fullDiskAccessText },
        { "unable to open", "Error: unable to open database file", SQLiteCLIStore::fullDiskAccessText },
        { "anything else", "Error: database disk image is malformed", SQLiteCLIStore::unreadableText },
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(storeWith(fakeShell("", c.errors, 1)), u"SELECT 1"_s), c.text) << c.name;
}

TEST_F(SQLiteCLIStoreTest, readsOnlyJSONArraysOfObjects)
{
    const struct {
        const char* name;
        QByteArray printed;
        std::optional<std::string> rows;
    } cases[] = {
        { "blank lines only", "\n  \n", "[]" },
        { "other elements are dropped", R"([{"a":1}, 2, "x", null, [3], {"b":"c"}])", R"([{"a":1},{"b":"c"}])" },
        { "an object", R"({"a":1})", std::nullopt },
        { "not JSON", "Error near line 1", std::nullopt },
        { "a cut answer", R"([{"a":1},{"b")", std::nullopt },
    };
    for (const auto& c : cases) {
        SQLiteCLIStore fake = storeWith(fakeShell(c.printed));
        if (c.rows)
            EXPECT_EQ(text(awaitTask(fake.rows(u"SELECT 1"_s))), *c.rows) << c.name;
        else
            EXPECT_EQ(failure(fake, u"SELECT 1"_s), SQLiteCLIStore::strangeAnswerText) << c.name;
    }
    EXPECT_EQ(SQLiteCLIStore::strangeAnswerText, u"Messages' history gave an answer Tandrel could not read."_s);
}

TEST_F(SQLiteCLIStoreTest, aMissingShellCannotReadTheHistory)
{
    ChatDatabase::create(database);
    EXPECT_EQ(failure(storeWith(std::nullopt), u"SELECT 1"_s), SQLiteCLIStore::unreadableText);
}
