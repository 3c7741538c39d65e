/*
 * Runs Apple Home jobs directly on a HomeExecutor whose home is a JSON file in a temporary folder.
 * Each test starts from the same fixture file, runs list or set jobs and compares the answer as
 * exact JSON text or as an executor error. The file is read back separately, to show that accepted
 * changes are written and that refused ones leave it as it was.
 */
#include "TandrelHome/HomeExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "HomeFixture.h"
#include "Platform/StandInHome.h"
#include "support/Await.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The members depend on each other in the order they are declared: path is made from folder, and
// executor from path.
class HomeExecutorTest : public testing::Test {
protected:
    HomeExecutorTest() { write(homeFixture); }

    // Replaces the whole file, which also lets a test put a home that can't be read in place of
    // the fixture.
    void write(const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray stored() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Parses the file anew instead of asking the executor, so a value changed in memory alone
    // would not pass. No match gives nullopt, which differs from a stored null.
    std::optional<QJsonValue> storedValue(const QString& accessory, const QString& name) const
    {
        for (const auto& home : StandInHome::parse(stored()).homes)
            for (const auto& one : home.accessories)
                for (const auto& service : one.services)
                    for (const auto& characteristic : service.characteristics)
                        if (one.id == accessory && characteristic.name == name)
                            return characteristic.value;
        return std::nullopt;
    }

    Job job(const JobKind& kind, JSONObject args = {}) const
    {
        Job made;
        made.id = QStringLiteral("j1");
        made.kind = kind;
        made.args = std::move(args);
        return made;
    }
    // Waits for the job to end and turns its answer into JSON bytes, so tests can compare it with
    // a literal.
    QByteArray run(const Job& job) { return JSCompatibleJSON::utf8(awaitTask(executor.run(job))); }

    QTemporaryDir folder;
    const QString path = folder.filePath("home.json");
    HomeExecutor executor { path };
};

TEST_F(HomeExecutorTest, ListsTheHomesInTheCatalogueForm)
{
    EXPECT_EQ(run(job(JobKind::homeList)), homeFixtureList);
    EXPECT_EQ(executor.capabilities(), QStringList { "home" });
}

TEST_F(HomeExecutorTest, SetsACharacteristicAndWritesTheHomeBackPrivately)
{
    const JSONObject args { { "accessory", "a1" }, { "characteristic", "brightness" }, { "value", 40 } };
    EXPECT_EQ(run(job(JobKind::homeSet, args)), R"({"accessory":"a1","characteristic":"brightness","value":40})");
    EXPECT_EQ(storedValue("a1", "brightness"), QJsonValue(40));
    // Writing one characteristic must keep the others of the same service.
    EXPECT_EQ(storedValue("a1", "powerState"), QJsonValue(true));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: reading and writing for the
    // owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Within the named home; a text the limits read as a number.
    const JSONObject inHome { { "home", "h1" }, { "accessory", "a1" }, { "characteristic", "brightness" }, { "value", "70" } };
    EXPECT_EQ(run(job(JobKind::homeSet, inHome)), R"({"accessory":"a1","characteristic":"brightness","value":70})");
    // Listing after the set shows that the next job sees the change, and that the text "70" was
    // kept as a number.
    EXPECT_EQ(run(job(JobKind::homeList)).contains(R"("brightness":70)"), true);
}

TEST_F(HomeExecutorTest, RefusesWhatTheLimitsOrTheServiceRulesForbid)
{
    struct Case {
        const char* name;
        JSONObject args;
        ExecutorError error;
    };
    const auto invalid = ErrorCode::invalidInput;
    // Each case breaks one thing and is otherwise a valid request. The camera's value of 10, for
    // example, is within its limits, so the error can only come from the service rule.
    const Case cases[] = {
        { "above the highest value", { { "accessory", "a1" }, { "characteristic", "brightness" }, { "value", 140 } },
            { "The highest value this setting takes is 100.", invalid } },
        { "no value", { { "accessory", "a1" }, { "characteristic", "brightness" } }, { "A value is required.", invalid } },
        { "a camera's speaker", { { "accessory", "c1" }, { "characteristic", "volume" }, { "value", 10 } },
            { "Tandrel doesn't change “volume” of “Porch Camera”.", ErrorCode::notAllowed } },
        { "no such accessory", { { "accessory", "zz" }, { "characteristic", "brightness" }, { "value", 1 } },
            { "There is no accessory “zz” in Apple Home on this Mac.", ErrorCode::notFound } },
        { "no such characteristic", { { "accessory", "a1" }, { "characteristic", "hue" }, { "value", 1 } },
            { "“Lamp” has no setting “hue”.", ErrorCode::notFound } },
        { "no such home", { { "home", "h9" }, { "accessory", "a1" }, { "characteristic", "brightness" }, { "value", 1 } },
            { "There is no home “h9” in Apple Home on this Mac.", ErrorCode::notFound } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(executorErrorOf(executor.run(job(JobKind::homeSet, c.args))), c.error) << c.name;
    // A missing accessory is checked by its code alone, so its wording is left open.
    EXPECT_EQ(executorErrorOf(executor.run(job(JobKind::homeSet, { { "characteristic", "brightness" } })))->code(), invalid);
    // Compared byte by byte after all refusals, so even rewriting the same home in another layout
    // would fail.
    EXPECT_EQ(stored(), homeFixture) << "nothing refused is written";
}

TEST_F(HomeExecutorTest, AHomeThatDoesNotReadFailsEveryJobAndIsKept)
{
    // This is valid JSON, but its home has nothing except an id, so the file fails as a home and
    // not as text.
    write(R"({"homes": [{"id": "h1"}]})");
    const QByteArray broken = stored();
    const JSONObject args { { "accessory", "a1" }, { "characteristic", "brightness" }, { "value", 40 } };
    for (const Job& each : { job(JobKind::homeList), job(JobKind::homeSet, args) }) {
        const auto error = executorErrorOf(executor.run(each));
        ASSERT_TRUE(error) << each.kind.rawValue.toStdString();
        EXPECT_EQ(error->code(), ErrorCode::failed);
        EXPECT_TRUE(error->message().startsWith("Apple Home on this Mac can't be read: ")) << error->message().toStdString();
    }
    // The set job must not replace a file it could not read, or the user's home would be lost.
    EXPECT_EQ(stored(), broken);

    // No file at all is a home without homes.
    QFile::remove(path);
    // A missing file is not an error, unlike one that can't be read: the list is simply empty.
    EXPECT_EQ(run(job(JobKind::homeList)), R"({"homes":[]})");
}

} // namespace
