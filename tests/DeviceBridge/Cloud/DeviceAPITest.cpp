/*
 * Runs DeviceAPI over a real NetworkTransport against a TestService and checks both ends of a
 * call: the request the service recorded, and the value, outcome or error the caller gets. A test
 * registers a reply, awaits the call and looks at the last request; registering the same method
 * and path again replaces the reply. Clients are built anew for nearly every call but share one
 * token store, so a token deleted by a 401 or stored by pairing shows in the next call.
 */
#include "DeviceBridge/Cloud/DeviceAPI.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A real client against the test service, with a stored token, built for app version 1.0 (1).
class DeviceAPITest : public testing::Test {
protected:
    // The base path varies because request paths are appended to it; transport and tokens are
    // shared by all clients of a test.
    DeviceAPI client(const QString& basePath = QStringLiteral("/")) const
    {
        return DeviceAPI(service.url(basePath), transport, tokens, QStringLiteral("1.0 (1)"));
    }

    // Suits the first call of a test, since it expects exactly one request to have been recorded
    // so far.
    const RecordedRequest& only()
    {
        EXPECT_EQ(service.requests().size(), 1u);
        return service.requests().back();
    }

    // Gives the BridgeError that the task must end with. A task that succeeds is recorded as a
    // failure, and a placeholder is returned so that the caller's comparison can still run. Other
    // exceptions pass through.
    template <typename T>
    BridgeError bridgeError(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const BridgeError& error) {
            return error;
        }
        ADD_FAILURE() << "expected a BridgeError";
        return BridgeError::malformed(QStringLiteral("none"));
    }

    TestService service;
    std::shared_ptr<NetworkTransport> transport = std::make_shared<NetworkTransport>();
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("device-token"));
};

} // namespace

TEST_F(DeviceAPITest, AuthorisedCallsCarryTheTokenAndTheAppVersion)
{
    // The body is no JSON on purpose: setCanApprove must go by the status and not decode what a
    // success carries.
    service.on("POST", "/device/settings", Reply { 200, "not even JSON", {} });
    service.on("GET", "/device/agent-control", Reply::json(200, "{}"));

    awaitTask(client().setCanApprove(true));
    const RecordedRequest& post = only();
    EXPECT_EQ(post.line, "POST /device/settings HTTP/1.1");
    EXPECT_EQ(post.header("Accept"), "application/json");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    EXPECT_EQ(post.header("Authorization"), "Bearer device-token");
    EXPECT_EQ(post.header("X-Tandrel-App"), "1.0 (1)");
    EXPECT_EQ(post.body, R"({"canApprove":true})");

    // Built without client(), which would pass the app version.
    awaitTask(DeviceAPI(service.url(), transport, tokens).agentControl());
    const RecordedRequest& get = service.requests().back();
    EXPECT_EQ(get.header("Accept"), "application/json");
    // A GET has no body, so it must not announce a content type either.
    EXPECT_FALSE(get.header("Content-Type"));
    EXPECT_TRUE(get.body.isEmpty());
    EXPECT_FALSE(get.header("X-Tandrel-App")) << "a client built without a version sends none";
}

TEST_F(DeviceAPITest, PathsFollowTheBaseURLsPathAfterOneSlash)
{
    // A 204 with no body counts as success too.
    service.on("POST", "/api/device/settings", Reply { 204, {}, {} });
    awaitTask(client(QStringLiteral("/api")).setCanApprove(false));
    awaitTask(client(QStringLiteral("/api/")).setCanApprove(false));
    ASSERT_EQ(service.requests().size(), 2u);
    // "/api" and "/api/" must reach the same target, with the slash neither doubled nor lost.
    EXPECT_EQ(service.requests()[0].target, "/api/device/settings");
    EXPECT_EQ(service.requests()[1].target, "/api/device/settings");

    service.on("GET", "/device/agent-control", Reply::json(200, "{}"));
    awaitTask(client().send("GET", QStringLiteral("/device/agent-control?"), std::nullopt, true));
    EXPECT_EQ(service.requests().back().target, "/device/agent-control") << "an empty query is no query";
}

TEST_F(DeviceAPITest, FailingStatusesMapToBridgeErrors)
{
    struct Case {
        const char* name;
        Reply reply;
        BridgeError expected;
    };
    // The message and code come from the body if it decodes, and a null code counts as none.
    // Otherwise the message is built from the status. In the row with "error":7 the one mistyped
    // member discards the whole body, so the code "x" is lost as well.
    const Case cases[] = {
        { "403 with error and code", Reply::json(403, R"({"error":"Not yours.","code":"forbidden"})"),
          BridgeError::http(403, "Not yours.", QStringLiteral("forbidden")) },
        { "429 with error only", Reply::json(429, R"({"error":"Slow down.","code":null})"),
          BridgeError::http(429, "Slow down.") },
        { "500 with code only", Reply::json(500, R"({"code":"oops"})"),
          BridgeError::http(500, "The server answered 500.", QStringLiteral("oops")) },
        { "502 HTML page", Reply { 502, "<html>Bad gateway</html>", { { "Content-Type", "text/html" } } },
          BridgeError::http(502, "The server answered 502.") },
        { "error of the wrong type", Reply::json(400, R"({"error":7,"code":"x"})"),
          BridgeError::http(400, "The server answered 400.") },
        { "empty body", Reply { 404, {}, {} }, BridgeError::http(404, "The server answered 404.") },
    };
    for (const Case& c : cases) {
        service.on("POST", "/device/settings", c.reply);
        EXPECT_EQ(bridgeError(client().setCanApprove(true)), c.expected) << c.name;
        // These statuses leave the pairing alone; the token must survive them.
        EXPECT_EQ(tokens->load(), QStringLiteral("device-token")) << c.name;
    }
}

TEST_F(DeviceAPITest, A401DeletesTheTokenOnceAndLaterCallsSendNothing)
{
    service.on("POST", "/device/settings", Reply::json(401, R"({"error":"Who are you?"})"));
    // The message in the 401 body is not passed on: the caller learns that the device is not
    // paired.
    EXPECT_EQ(bridgeError(client().setCanApprove(true)).kind(), BridgeError::Kind::notPaired);
    EXPECT_FALSE(tokens->load());
    // This client is new, so it can know of the 401 only through the shared token store. It gives
    // the same error without sending a request.
    EXPECT_EQ(bridgeError(client().setCanApprove(true)).kind(), BridgeError::Kind::notPaired);
    EXPECT_EQ(service.requests().size(), 1u) << "without a token nothing is sent";

    tokens->save(QString());
    EXPECT_EQ(bridgeError(client().setHubMode(true)).kind(), BridgeError::Kind::notPaired);
    EXPECT_EQ(service.requests().size(), 1u) << "an empty token is no token";
}

TEST_F(DeviceAPITest, IdentifiersAreEscapedInPathsAndQueries)
{
    // Mixes characters that would change the meaning of a path or query with some that may stay
    // plain, and é, which becomes the two UTF-8 bytes %C3%A9.
    const QString id = QStringLiteral("a b/c?d&e%f-g_h.é");
    // The escaped "/" keeps the id one path segment and the escaped "?" keeps it out of the query.
    // The path is registered in its escaped form.
    service.on("POST", "/device/jobs/a%20b%2Fc%3Fd%26e%25f-g_h.%C3%A9/claim", Reply::json(409, "{}"));
    service.on("GET", "/device/relay-step", Reply::json(200, "{}"));
    service.on("GET", "/device/request", Reply::json(200, R"({"job":{"id":"x","kind":"k","status":"done"}})"));
    service.on("GET", "/device/jobs", Reply::json(200, R"({"jobs":[]})"));

    // The 409 gives the outcome refused instead of an error, and the request is still recorded for
    // the check below.
    EXPECT_EQ(awaitTask(client().claim(id, WakePath::intent)), DeviceAPI::ClaimOutcome::refused());
    EXPECT_EQ(service.requests().back().line,
              "POST /device/jobs/a%20b%2Fc%3Fd%26e%25f-g_h.%C3%A9/claim?via=intent HTTP/1.1");
    awaitTask(client().relayStep(id));
    EXPECT_EQ(service.requests().back().target, "/device/relay-step?job=a%20b%2Fc%3Fd%26e%25f-g_h.%C3%A9");
    awaitTask(client().requestResult(id));
    EXPECT_EQ(service.requests().back().target, "/device/request?job=a%20b%2Fc%3Fd%26e%25f-g_h.%C3%A9");
    // Letters-and-digits encoding escapes "-" and "_" too; Qt writes the unreserved ones back plain.
    awaitTask(client().jobs(std::nullopt, std::nullopt, false, id));
    EXPECT_EQ(service.requests().back().target, "/device/jobs?job=a%20b%2Fc%3Fd%26e%25f-g_h.%C3%A9");
}

TEST_F(DeviceAPITest, DotIdentifiersNeverBecomeDotSegments)
{
    // Dots need no escaping in a URL, so escaping cannot help here: /device/jobs/../claim would
    // resolve to /device/claim. Such ids are refused before a request is made.
    for (const QString& id : { QStringLiteral("."), QStringLiteral("..") })
        EXPECT_EQ(awaitTask(client().claim(id)), DeviceAPI::ClaimOutcome::refused()) << id.toStdString();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DeviceAPITest, JobQueriesListTheirPartsInOrder)
{
    // One reply serves both jobs() and jobsToClaim(); here only the target of the request matters.
    service.on("GET", "/device/jobs", Reply::json(200, R"({"jobs":[],"claim":"deferred"})"));
    struct Case {
        const char* name;
        // The lambdas capture nothing and take the client by reference, so the coroutine depends
        // on the client and not on the lambda object.
        std::function<QCoro::Task<>(const DeviceAPI&)> call;
        QByteArray target;
    };
    const Case cases[] = {
        { "nothing", [](const DeviceAPI& api) -> QCoro::Task<> { co_await api.jobs(); }, "/device/jobs" },
        { "via and untapped",
          [](const DeviceAPI& api) -> QCoro::Task<> { co_await api.jobs(WakePath::intent, std::nullopt, true); },
          "/device/jobs?via=intent&untapped=1" },
        { "empty kinds",
          [](const DeviceAPI& api) -> QCoro::Task<> {
              // An empty list is not the same as nullopt: it sends "kinds=" with nothing after it,
              // where nullopt leaves the part out.
              const std::vector<JobKind> none;
              co_await api.jobs(std::nullopt, none);
          },
          "/device/jobs?kinds=" },
        { "all parts to claim",
          [](const DeviceAPI& api) -> QCoro::Task<> {
              // The parts come in a fixed order, which is not that of the arguments. The kinds
              // keep the order given, b.two before a.one, with a plain comma between them.
              const std::vector<JobKind> kinds { JobKind("b.two"), JobKind("a.one") };
              co_await api.jobsToClaim(WakePath::liveActivityTap, kinds, true, QStringLiteral("j1"));
          },
          "/device/jobs?defer_claim=1&via=live_activity_tap&job=j1&kinds=b.two,a.one&untapped=1" },
        { "claim with nothing", [](const DeviceAPI& api) -> QCoro::Task<> { co_await api.jobsToClaim(); },
          "/device/jobs?defer_claim=1" },
    };
    for (const Case& c : cases) {
        // A named client outlives the coroutine, which holds a reference to it until awaitTask
        // returns.
        const DeviceAPI api = client();
        awaitTask(c.call(api));
        EXPECT_EQ(service.requests().back().target, c.target) << c.name;
    }
}

TEST_F(DeviceAPITest, JobListsDecodeStrictly)
{
    const QByteArray job = R"({"id":"j1","kind":"shortcut.run","args":{},"needsConfirm":false,"expiresAt":1})";
    service.on("GET", "/device/jobs", Reply::json(200, R"({"jobs":[)" + job + R"(],"claim":"deferred"})"));
    const auto jobs = awaitTask(client().jobs());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, "j1");
    // jobs() gave the bare list and ignored the claim key; jobsToClaim() reports it beside the
    // same jobs.
    const DeviceAPI::JobList deferred = awaitTask(client().jobsToClaim());
    EXPECT_TRUE(deferred.deferred);
    EXPECT_EQ(deferred.jobs, jobs);

    service.on("GET", "/device/jobs", Reply::json(200, R"({"jobs":[],"claim":"later"})"));
    // A claim value other than "deferred" is no error. It reads as not deferred, so the result
    // equals a default JobList.
    EXPECT_EQ(awaitTask(client().jobsToClaim()), DeviceAPI::JobList {});
    service.on("GET", "/device/jobs", Reply::json(200, R"({"jobs":null})"));
    // A list that cannot be read must not pass for an empty one, or the caller would take it that
    // there is no work.
    EXPECT_THROW(awaitTask(client().jobs()), DecodingError);
    service.on("GET", "/device/jobs", Reply::json(200, {}));
    EXPECT_THROW(awaitTask(client().jobs()), DecodingError) << "an empty 2xx body is the decoder's failure";
}

TEST_F(DeviceAPITest, ClaimTurnsEveryAnswerIntoAnOutcome)
{
    const QByteArray job = R"({"id":"j1","kind":"shortcut.run","args":{},"needsConfirm":false,"expiresAt":1})";
    // The same job under another id, for an answer that does not match the claim.
    const QByteArray other = R"({"id":"j2","kind":"shortcut.run","args":{},"needsConfirm":false,"expiresAt":1})";
    using Outcome = DeviceAPI::ClaimOutcome::Case;
    struct Case {
        const char* name;
        Reply reply;
        Outcome outcome;
    };
    // Refused means a usable answer that does not give this job to the caller; unreachable means
    // no usable answer, which includes a 401 and a missing claimed key. The flag alone is not
    // enough: claimed needs a job with the id that was asked for.
    const Case cases[] = {
        { "claimed", Reply::json(200, R"({"claimed":true,"job":)" + job + "}"), Outcome::claimed },
        { "claimed without a job", Reply::json(200, R"({"claimed":true})"), Outcome::refused },
        { "claimed another job", Reply::json(200, R"({"claimed":true,"job":)" + other + "}"), Outcome::refused },
        { "not claimed", Reply::json(200, R"({"claimed":false,"job":)" + job + "}"), Outcome::refused },
        { "409", Reply::json(409, R"({"error":"taken"})"), Outcome::refused },
        { "500", Reply::json(500, {}), Outcome::unreachable },
        { "no claimed key", Reply::json(200, R"({"job":)" + job + "}"), Outcome::unreachable },
        { "401", Reply::json(401, {}), Outcome::unreachable },
    };
    for (const Case& c : cases) {
        // A 401 deletes the token, so it is saved again in each round; without one the next claim
        // would send nothing and its reply would go untested.
        tokens->save(QStringLiteral("device-token"));
        service.on("POST", "/device/jobs/j1/claim", c.reply);
        const DeviceAPI::ClaimOutcome outcome = awaitTask(client().claim(QStringLiteral("j1")));
        EXPECT_EQ(outcome.outcome, c.outcome) << c.name;
        // A job comes with the outcome claimed and with no other, so callers can rely on the pair.
        EXPECT_EQ(outcome.job.has_value(), c.outcome == Outcome::claimed) << c.name;
    }
    // Without a wake path there is no "via" query, and the claim has no body, hence no content
    // type below.
    EXPECT_EQ(service.requests().back().line, "POST /device/jobs/j1/claim HTTP/1.1");
    EXPECT_FALSE(service.requests().back().header("Content-Type"));
}

TEST_F(DeviceAPITest, BodiesLeaveAbsentValuesOut)
{
    // These replies are just enough for the calls to succeed. A call that threw would end the test
    // before its body was compared.
    service.on("POST", "/device/result", Reply { 200, {}, {} });
    service.on("POST", "/device/approve", Reply { 200, {}, {} });
    service.on("POST", "/device/hub-alerts", Reply::json(200, R"({"on":false})"));
    service.on("POST", "/device/agent-control", Reply::json(200, R"({"enabled":true})"));
    service.on("POST", "/device/request", Reply::json(200, R"({"job":{"id":"r1","kind":"k","status":"queued"}})"));
    struct Case {
        const char* name;
        std::function<QCoro::Task<>(const DeviceAPI&)> call;
        QByteArray body;
    };
    // The bodies are compared byte for byte, which works because keys are written in alphabetical
    // order without blanks. An absent option leaves its key out instead of sending null.
    const Case cases[] = {
        { "failed result",
          [](const DeviceAPI& api) -> QCoro::Task<> {
              co_await api.postResult(JobResult::failure(QStringLiteral("j1"), QStringLiteral("No."), ErrorCode::denied));
          },
          R"({"code":"denied","error":"No.","jobId":"j1","ok":false})" },
        { "null result",
          [](const DeviceAPI& api) -> QCoro::Task<> {
              // A null result is a value and is sent as such; error and code do not appear in a
              // success.
              co_await api.postResult(JobResult::success(QStringLiteral("j1"), jsonNull));
          },
          R"({"jobId":"j1","ok":true,"result":null})" },
        { "decline",
          [](const DeviceAPI& api) -> QCoro::Task<> {
              co_await api.decide(QStringLiteral("j1"), QStringLiteral("ab"), ApprovalChoice::decline);
          },
          R"({"decision":"decline","digest":"ab","jobId":"j1"})" },
        { "hub alerts with nothing",
          [](const DeviceAPI& api) -> QCoro::Task<> { co_await api.setHubAlerts(std::nullopt, std::nullopt); }, "{}" },
        { "hub alerts with both",
          [](const DeviceAPI& api) -> QCoro::Task<> { co_await api.setHubAlerts(true, QStringLiteral("Europe/Paris")); },
          R"({"on":true,"tz":"Europe/Paris"})" },
        { "agent control limit only",
          [](const DeviceAPI& api) -> QCoro::Task<> { co_await api.setAgentControl(std::nullopt, 120); },
          R"({"hourly_limit":120})" },
        { "request without device or quiet",
          [](const DeviceAPI& api) -> QCoro::Task<> {
              // An empty device text counts as no device. quiet is left out when false, but
              // approved is sent either way. The wait goes in as seconds and out as milliseconds,
              // so 2.5 becomes 2500.
              co_await api.request(JobKind("home.set"), {}, QString(), false, 2.5, false);
          },
          R"({"approved":false,"args":{},"kind":"home.set","wait":2500})" },
        { "request to a device, quiet",
          [](const DeviceAPI& api) -> QCoro::Task<> {
              const JSONObject args { { QStringLiteral("x"), 1 } };
              co_await api.request(JobKind("home.set"), args, QStringLiteral("d1"), true, 1, true);
          },
          R"({"approved":true,"args":{"x":1},"device":"d1","kind":"home.set","quiet":true,"wait":1000})" },
    };
    for (const Case& c : cases) {
        const DeviceAPI api = client();
        awaitTask(c.call(api));
        EXPECT_EQ(service.requests().back().body, c.body) << c.name;
    }
}

TEST_F(DeviceAPITest, SettingsCallsGiveTheirOutcomes)
{
    service.on("GET", "/device/agent-control", Reply::json(404, R"({"error":"none"})"));
    // A 404 on the read means that there is no agent control and gives nullopt; the 403 that
    // follows is a real failure.
    EXPECT_EQ(awaitTask(client().agentControl()), std::nullopt);
    service.on("GET", "/device/agent-control", Reply::json(403, {}));
    EXPECT_EQ(bridgeError(client().agentControl()).status(), 403);
    service.on("GET", "/device/agent-control", Reply::json(200, R"({"enabled":true,"hourly_limit":500})"));
    // A count missing from the answer reads as 0.
    EXPECT_EQ(awaitTask(client().agentControl()), (AgentControlStatus { true, 500, 0 }));
    service.on("POST", "/device/agent-control", Reply::json(404, {}));
    // The same 404 is an error when saving, since the change was not made.
    EXPECT_EQ(bridgeError(client().setAgentControl(false, std::nullopt)).status(), 404);

    service.on("POST", "/device/hub", Reply::json(200, R"({"hub":true})"));
    EXPECT_TRUE(awaitTask(client().setHubMode(true)));
    service.on("POST", "/device/hub", Reply::json(200, R"({"on":true})"));
    // The answer must carry the key "hub". With another key the call throws, so the caller does
    // not mistake the answer for a mode that is off.
    EXPECT_THROW(awaitTask(client().setHubMode(true)), DecodingError);

    service.on("POST", "/device/approve", Reply::json(409, R"({"error":"Already decided.","code":"already_decided"})"));
    const BridgeError refused = bridgeError(client().decide("j1", "ab", ApprovalChoice::approve));
    // A refused decision keeps its code, by which a caller can tell "already_decided" from other
    // conflicts.
    EXPECT_EQ(refused, BridgeError::http(409, "Already decided.", QStringLiteral("already_decided")));
}

TEST_F(DeviceAPITest, RelayStepsAndRemoteJobsComeBackDecoded)
{
    service.on("GET", "/device/relay-step", Reply::json(200, R"({"step":null})"));
    // A null step is a normal answer and gives an empty RelayStep, not a decoding error.
    EXPECT_EQ(awaitTask(client().relayStep("j1")), RelayStep {});
    service.on("GET", "/device/relay-step", Reply::json(200, R"({"step":{"speaker":"Kitchen","shortcut":"Play"}})"));
    EXPECT_EQ(awaitTask(client().relayStep("j1")), (RelayStep { "Kitchen", "Play", std::nullopt }));

    // The key is approve_on in the answer; the members it leaves out stay empty in the decoded
    // job.
    service.on("POST", "/device/request", Reply::json(200, R"({"job":{"id":"r1","kind":"k","status":"delivered","approve_on":"phone"}})"));
    const RemoteJob job = awaitTask(client().request(JobKind("home.set"), {}, std::nullopt, false, 0, false));
    EXPECT_EQ(job, (RemoteJob { "r1", "k", "delivered", {}, {}, {}, {}, QStringLiteral("phone") }));
}

TEST_F(DeviceAPITest, CallsThatNeverFailSwallowEveryFailure)
{
    struct Case {
        const char* name;
        Reply reply;
        bool registered;
    };
    // Registration counts only if push and ready are both true. A missing flag counts as false,
    // and a failing status or an unreadable body gives false instead of an exception.
    const Case cases[] = {
        { "both true", Reply::json(200, R"({"push":true,"ready":true})"), true },
        { "push only", Reply::json(200, R"({"push":true})"), false },
        { "empty object", Reply::json(200, "{}"), false },
        { "not JSON", Reply { 200, "ok", {} }, false },
        { "500", Reply::json(500, {}), false },
    };
    for (const Case& c : cases) {
        service.on("POST", "/device/push-token", c.reply);
        EXPECT_EQ(awaitTask(client().registerPush(QStringLiteral("t"), true)), c.registered) << c.name;
    }
    // The loop's last row was the 500, so this also shows that the request went out before the
    // failure was swallowed.
    EXPECT_EQ(service.requests().back().body, R"({"environment":"sandbox","token":"t"})");

    service.on("POST", "/device/activity-token", Reply::json(500, {}));
    // A missing activity token is sent as an empty text, unlike the options in other bodies, which
    // are left out. An exception would end the test here, so finishing is itself the check that
    // the 500 is swallowed.
    awaitTask(client().registerActivity(std::nullopt, false));
    EXPECT_EQ(service.requests().back().body, R"({"environment":"production","token":""})");
    service.on("POST", "/device/push-ack", Reply::json(500, {}));
    awaitTask(client().pushAck("j1"));
    EXPECT_EQ(service.requests().back().body, R"({"job":"j1"})");

    // Without a token these calls send nothing and return false, where the authorised calls above
    // throw notPaired.
    tokens->remove();
    const size_t sent = service.requests().size();
    EXPECT_FALSE(awaitTask(client().registerPush(QStringLiteral("t"), false)));
    EXPECT_EQ(service.requests().size(), sent);
}

TEST_F(DeviceAPITest, TheSocketRequestDerivesItsAddressFromTheBaseURL)
{
    // The base path stays in front of /device/ws and the port is kept, while the scheme changes to
    // its socket form: wss here, ws for the http address below.
    const QNetworkRequest secure = client(QStringLiteral("/api")).socketRequest();
    EXPECT_EQ(secure.url(), QUrl(QStringLiteral("wss://127.0.0.1:%1/api/device/ws").arg(service.port())));
    EXPECT_EQ(secure.rawHeader("Authorization"), "Bearer device-token");
    EXPECT_EQ(secure.rawHeader("X-Tandrel-App"), "1.0 (1)");
    EXPECT_FALSE(secure.hasRawHeader("Accept"));

    // The address need not answer, since socketRequest only builds a request and opens no
    // connection.
    const DeviceAPI plain(QUrl(QStringLiteral("http://127.0.0.1:9/")), transport, tokens);
    EXPECT_EQ(plain.socketRequest().url().scheme(), "ws");
    tokens->remove();
    // The token is read when the request is built, so the same client that succeeded above throws
    // once the token is gone. This is a plain call, with no task to await.
    EXPECT_THROW(plain.socketRequest(), BridgeError);
}

namespace {

// The arguments are pasted in without escaping, so they must not contain quotes or backslashes.
QByteArray device(const char* id, const char* name)
{
    return QByteArray(R"({"id":")") + id + R"(","name":")" + name + R"(","platform":"macos","createdAt":1,"hub":false})";
}

} // namespace

TEST_F(DeviceAPITest, PairingSendsTheNormalisedCodeWithoutATokenAndStoresTheNewOne)
{
    service.on("POST", "/device/pair", Reply::json(200, R"({"device":)" + device("d1", "Studio") + R"(,"token":"fresh"})"));
    service.on("POST", "/device/settings", Reply { 200, {}, {} });

    // The code is trimmed, put in capitals and written with a hyphen after its fourth character: "
    // 7kq4 mz2p " becomes "7KQ4-MZ2P". The name is sent as given.
    const PairedDevice paired = awaitTask(client().pair(QStringLiteral(" 7kq4 mz2p "), QStringLiteral("Studio Mac"),
                                                   DevicePlatform::macos));
    EXPECT_EQ(paired.id, "d1");
    const RecordedRequest& pairing = only();
    EXPECT_EQ(pairing.body, R"({"code":"7KQ4-MZ2P","name":"Studio Mac","platform":"macos"})");
    EXPECT_FALSE(pairing.header("Authorization")) << "pairing never carries the stored token";
    EXPECT_EQ(pairing.header("X-Tandrel-App"), "1.0 (1)");
    // Pairing replaces the token in the shared store, so the next client sends "fresh" with no
    // further step.
    EXPECT_EQ(tokens->load(), QStringLiteral("fresh"));

    awaitTask(client().setCanApprove(true));
    EXPECT_EQ(service.requests().back().header("Authorization"), "Bearer fresh");
    EXPECT_EQ(service.requests().back().header("X-Tandrel-App"), "1.0 (1)");

    // A code already in its normal form is left unchanged, and the nonce appears in the body only
    // when one is given.
    awaitTask(client().pair(QStringLiteral("7KQ4-MZ2P"), QStringLiteral("Studio Mac"), DevicePlatform::macos,
                       QStringLiteral("n0")));
    EXPECT_EQ(service.requests().back().body, R"({"code":"7KQ4-MZ2P","name":"Studio Mac","nonce":"n0","platform":"macos"})");
}

TEST_F(DeviceAPITest, PairingFailuresLeaveTheStoredTokenAlone)
{
    const size_t before = service.requests().size();
    // Seven characters without the hyphen. The 400 is made by the client itself, in the same form
    // as a server's refusal, so callers need no separate case for it.
    EXPECT_EQ(bridgeError(client().pair(QStringLiteral("7KQ4-MZ2"), QStringLiteral("Mac"), DevicePlatform::macos)),
              BridgeError::http(400, QStringLiteral("A pairing code has 8 letters and numbers, like 7KQ4-MZ2P.")));
    EXPECT_EQ(service.requests().size(), before) << "a code of the wrong length is refused before any request";

    service.on("POST", "/device/pair", Reply::json(401, R"({"error":"Unknown code."})"));
    // While pairing, a 401 speaks of the code and not of the stored token. It therefore stays an
    // HTTP error with its message, where other calls would delete the token and report notPaired.
    EXPECT_EQ(bridgeError(client().pair(QStringLiteral("7KQ4MZ2P"), QStringLiteral("Mac"), DevicePlatform::macos)),
              BridgeError::http(401, QStringLiteral("Unknown code.")));
    EXPECT_EQ(tokens->load(), QStringLiteral("device-token"));

    // Three successful answers without a usable token: the key missing, the text empty, and no
    // JSON at all. They give a BridgeError of kind malformed instead of a DecodingError, and a
    // working pairing must not be overwritten by them.
    for (const QByteArray& answer : { R"({"device":)" + device("d1", "Mac") + "}", R"({"device":)" + device("d1", "Mac") + R"(,"token":""})",
                                      QByteArray("<html>busy</html>") }) {
        service.on("POST", "/device/pair", Reply::json(200, answer));
        EXPECT_EQ(bridgeError(client().pair(QStringLiteral("7KQ4MZ2P"), QStringLiteral("Mac"), DevicePlatform::macos)).kind(),
                  BridgeError::Kind::malformed) << answer.constData();
        EXPECT_EQ(tokens->load(), QStringLiteral("device-token"));
    }
}

TEST_F(DeviceAPITest, ApprovalsAndDevicesDecodeTheirLists)
{
    const QByteArray job = R"({"id":"j1","kind":"shortcut.run","args":{},"needsConfirm":true,"expiresAt":1})";
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[{"job":)" + job + R"(,"digest":"ab"}]})"));
    const auto approvals = awaitTask(client().approvals());
    ASSERT_EQ(approvals.size(), 1u);
    EXPECT_EQ(approvals[0].digest, "ab");
    // This element lacks its digest. Dropping it silently would hide a pending approval from the
    // user, so the whole call fails.
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[{"job":)" + job + "}]}"));
    EXPECT_THROW(awaitTask(client().approvals()), DecodingError) << "one bad element fails the list";

    service.on("GET", "/device/devices", Reply::json(200, R"({"self":"d1","devices":[)" + device("d1", "Mac") + "]}"));
    const DeviceList list = awaitTask(client().devices());
    // thisDevice picks the entry whose id equals "self", here d1.
    EXPECT_EQ(list.thisDevice()->name, "Mac");
    EXPECT_EQ(service.requests().back().header("Authorization"), "Bearer device-token");
}

TEST_F(DeviceAPITest, SetApproverRefusalsBecomeNotAnApprover)
{
    struct Case {
        const char* name;
        Reply reply;
        std::optional<BridgeError> expected; // none: succeeds
    };
    // The status 403 is enough with another code or with no body, and so is the code
    // not_an_approver with another status. The 409 has neither and passes through unchanged.
    const Case cases[] = {
        { "ok", Reply { 200, "ignored", {} }, std::nullopt },
        { "403 with another code", Reply::json(403, R"({"error":"No.","code":"other"})"), BridgeError::notAnApprover() },
        { "403 without a body", Reply { 403, {}, {} }, BridgeError::notAnApprover() },
        { "400 not_an_approver", Reply::json(400, R"({"code":"not_an_approver"})"), BridgeError::notAnApprover() },
        { "409 other code", Reply::json(409, R"({"error":"Busy.","code":"busy"})"),
          BridgeError::http(409, "Busy.", QStringLiteral("busy")) },
    };
    for (const Case& c : cases) {
        service.on("POST", "/device/approvers", c.reply);
        if (c.expected) {
            EXPECT_EQ(bridgeError(client().setApprover(QStringLiteral(" d2 "), false)), *c.expected) << c.name;
        } else {
            // On success the body is ignored; a throw here would fail the test.
            awaitTask(client().setApprover(QStringLiteral(" d2 "), false));
        }
        // The id goes out exactly as given, blanks included. It is not tidied up like a pairing
        // code, since it has to match the id the server knows.
        EXPECT_EQ(service.requests().back().body, R"({"canApprove":false,"deviceId":" d2 "})") << c.name;
    }
    // A 401 keeps its general meaning and is not turned into notAnApprover. It comes last because
    // it deletes the token, after which no further request would be sent.
    service.on("POST", "/device/approvers", Reply::json(401, {}));
    EXPECT_EQ(bridgeError(client().setApprover(QStringLiteral("d2"), true)).kind(), BridgeError::Kind::notPaired);
}
