/*
 * Runs QuietRunner against a local TestService and checks which jobs it asks for, which of them
 * reach an executor and what it posts back. The fixture scripts the service's replies, builds a
 * runner over recording executors and reads the recorded requests afterwards. A job goes through
 * precheck before run, and a throw from either is expected to become a posted failure. Replies
 * have to be scripted before run() is awaited, because the jobs are fetched inside that call.
 */
#include "DeviceBridge/Cloud/QuietRunner.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Answers its kinds with {"by": name}; a job whose "fail" argument names a way fails that way.
class ReadingExecutor : public JobExecutor {
public:
    ReadingExecutor(QString name, std::vector<JobKind> kinds) : m_name(std::move(name)), m_kinds(std::move(kinds)) { }

    std::vector<JobKind> kinds() const override { return m_kinds; }
    QStringList capabilities() const override { return {}; }

    QCoro::Task<void> precheck(const Job& job) override
    {
        // Noted before the throw, so a refused job still shows up in prechecked while it stays
        // absent from ran.
        prechecked << job.id;
        if (Args(job).string(QStringLiteral("fail")) == QStringLiteral("precheck"))
            throw ExecutorError(QStringLiteral("Bad list."), ErrorCode::invalidInput);
        // Without a co_ keyword the body would be an ordinary function and would have to return a
        // Task itself.
        co_return;
    }

    QCoro::Task<JSONValue> run(const Job& job) override
    {
        ran << job.id;
        // A plain standard exception brings no error code: its text is expected in the answer
        // under the code "failed", while the ExecutorError of precheck supplies its own code.
        if (Args(job).string(QStringLiteral("fail")) == QStringLiteral("run"))
            throw std::runtime_error("disk on fire");
        co_return JSONValue::object({ { QStringLiteral("by"), m_name } });
    }

    QStringList prechecked;
    QStringList ran;

private:
    QString m_name;
    std::vector<JobKind> m_kinds;
};

// The args text is pasted in as raw JSON, so it has to be a valid value by itself. The id and kind
// are put between quotes without escaping.
QByteArray jobJSON(const char* id, const char* kind, const char* args = "{}")
{
    return QByteArray(R"({"id":")") + id + R"(","kind":")" + kind + R"(","args":)" + args
        + R"(,"needsConfirm":true,"expiresAt":1})";
}

class QuietRunnerTest : public testing::Test {
protected:
    QuietRunner runner(std::vector<std::shared_ptr<JobExecutor>> executors) const
    {
        // A new runner and token store are built on each call; what carries over between calls is
        // the service and the executors passed in.
        return QuietRunner(DeviceAPI(service.url(), std::make_shared<NetworkTransport>(),
                               std::make_shared<MemoryTokenStore>(QStringLiteral("device-token"))),
            std::move(executors));
    }

    void offerJobs(const QList<QByteArray>& jobs)
    {
        // An empty list joins to nothing and gives {"jobs":[]}, a valid answer with no work in it.
        service.on("GET", "/device/jobs", Reply::json(200, "{\"jobs\":[" + jobs.join(',') + "]}"));
    }

    std::vector<JSONValue> postedResults() const
    {
        // Keeps the order of the recorded requests, which lets a test compare answers by index.
        std::vector<JSONValue> posted;
        for (const auto& request : service.requests("/device/result"))
            posted.push_back(JSONValue::parse(QByteArrayView(request.body)));
        return posted;
    }

    TestService service;
    std::shared_ptr<ReadingExecutor> reminders = std::make_shared<ReadingExecutor>(
        QStringLiteral("reminders"), std::vector<JobKind> { JobKind("reminders.list"), JobKind("reminders.create"), JobKind("reminders.lists") });
};

TEST_F(QuietRunnerTest, AsksOnlyForTheReadKindsItsExecutorsHandle)
{
    const auto other = std::make_shared<ReadingExecutor>(QStringLiteral("other"), std::vector<JobKind> { JobKind("music.play") });
    EXPECT_TRUE(runner({ other }).kinds().empty());
    // The temporary runner lives until the end of the full expression, so it outlasts the task
    // that awaitTask waits for.
    EXPECT_EQ(awaitTask(runner({ other }).run()), 0);
    EXPECT_TRUE(service.requests().empty()) << "no suitable executor, no request";

    // The executor declares list, create, lists. The runner drops create and returns lists before
    // list, so the order is not the executor's; the query string below depends on it.
    EXPECT_EQ(runner({ reminders }).kinds(), (std::vector<JobKind> { JobKind("reminders.lists"), JobKind("reminders.list") }));
    offerJobs({});
    EXPECT_EQ(awaitTask(runner({ reminders }).run()), 0);
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].line,
        "GET /device/jobs?via=passive_push&kinds=reminders.lists,reminders.list&untapped=1 HTTP/1.1");
    EXPECT_EQ(service.requests()[0].header("Authorization"), "Bearer device-token");
}

TEST_F(QuietRunnerTest, RunsEachQuietJobAndPostsItsAnswer)
{
    const auto calendar = std::make_shared<ReadingExecutor>(QStringLiteral("calendar"), std::vector<JobKind> { JobKind("calendar.list") });
    const auto second = std::make_shared<ReadingExecutor>(QStringLiteral("second"), std::vector<JobKind> { JobKind("calendar.list") });
    // j1 and j5 succeed, j2 is of a kind the runner does not ask for, j3 throws in precheck, j4
    // throws in run, and j6 has no executor here.
    offerJobs({
        jobJSON("j1", "reminders.list"),
        jobJSON("j2", "reminders.create"),
        jobJSON("j3", "reminders.lists", R"({"fail":"precheck"})"),
        jobJSON("j4", "calendar.list", R"({"fail":"run"})"),
        jobJSON("j5", "calendar.list"),
        jobJSON("j6", "shortcut.list"),
    });
    service.on("POST", "/device/result", Reply { 204, {}, {} });

    // The count is of answers posted, not of jobs that succeeded: j1, j3, j4 and j5 make four, two
    // of them failures.
    EXPECT_EQ(awaitTask(runner({ reminders, calendar, second }).run()), 4);
    EXPECT_EQ(reminders->ran, (QStringList { "j1" })) << "a write kind is skipped; a refused job is not run";
    EXPECT_EQ(reminders->prechecked, (QStringList { "j1", "j3" }));
    EXPECT_EQ(calendar->ran, (QStringList { "j4", "j5" })) << "the first executor of a kind runs it";
    EXPECT_TRUE(second->ran.isEmpty());

    const auto posted = postedResults();
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0], JSONValue::parse(QByteArrayView(R"({"jobId":"j1","ok":true,"result":{"by":"reminders"}})")));
    EXPECT_EQ(posted[1], JSONValue::parse(QByteArrayView(R"({"jobId":"j3","ok":false,"error":"Bad list.","code":"invalid_input"})")));
    EXPECT_EQ(posted[2], JSONValue::parse(QByteArrayView(R"({"jobId":"j4","ok":false,"error":"disk on fire","code":"failed"})")));
    EXPECT_EQ(posted[3], JSONValue::parse(QByteArrayView(R"({"jobId":"j5","ok":true,"result":{"by":"calendar"}})")));
}

TEST_F(QuietRunnerTest, CountsOnlyThePostsThatWentThrough)
{
    offerJobs({ jobJSON("j1", "reminders.list"), jobJSON("j2", "reminders.list"), jobJSON("j3", "reminders.list") });
    // The id is matched with its quotes, so just the answer for j2 gets the 500.
    service.on("POST", "/device/result", [](const RecordedRequest& request) {
        return request.body.contains("\"j2\"") ? Reply::json(500, R"({"error":"Down."})") : Reply { 204, {}, {} };
    });
    // j1 and j3 count. The failed post of j2 neither stops the jobs after it nor throws out of
    // run().
    EXPECT_EQ(awaitTask(runner({ reminders }).run()), 2);
    EXPECT_EQ(service.requests("/device/result").size(), 3u) << "a failed post is not retried";

    // An error status and a jobs value that is no array both end as zero jobs done instead of an
    // exception. Each later on() for this route has to take the place of the earlier reply.
    service.on("GET", "/device/jobs", Reply::json(503, R"({"error":"Later."})"));
    EXPECT_EQ(awaitTask(runner({ reminders }).run()), 0);
    service.on("GET", "/device/jobs", Reply::json(200, R"({"jobs":"none"})"));
    EXPECT_EQ(awaitTask(runner({ reminders }).run()), 0);
}

} // namespace
