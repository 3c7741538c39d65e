#include "DeviceBridge/Cloud/AgentControlStatus.h"
#include "DeviceBridge/Cloud/RemoteJob.h"
#include "DeviceBridge/Cloud/WakePath.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

JSONValue json(const char* text)
{
    return JSONValue::parse(QByteArrayView(text));
}

} // namespace

TEST(AgentControlStatus, DefaultsMissingOrNullKeysAndRefusesWrongTypes)
{
    struct Case {
        const char* json;
        std::optional<AgentControlStatus> status; // none: fails to decode
    };
    const Case cases[] = {
        { "{}", AgentControlStatus { false, 60, 0 } },
        { R"({"enabled":true,"hourly_limit":null})", AgentControlStatus { true, 60, 0 } },
        { R"({"hourly_limit":500,"used_this_hour":7})", AgentControlStatus { false, 500, 7 } },
        { R"({"hourlyLimit":5})", AgentControlStatus { false, 60, 0 } },
        { R"({"enabled":"true"})", std::nullopt },
        { R"({"hourly_limit":1.5})", std::nullopt },
        { "[]", std::nullopt },
    };
    for (const Case& c : cases) {
        if (c.status) {
            EXPECT_EQ(AgentControlStatus::fromJSON(json(c.json)), *c.status) << c.json;
        } else {
            EXPECT_THROW(AgentControlStatus::fromJSON(json(c.json)), DecodingError) << c.json;
        }
    }
}

TEST(WakePath, WireWordsAndPushTypes)
{
    EXPECT_EQ(fromWire<WakePath>(u"silent_push"), WakePath::silentPush);
    EXPECT_EQ(fromWire<WakePath>(u"silentPush"), std::nullopt);
    EXPECT_EQ(toWire(WakePath::liveActivityTap), "live_activity_tap");
    const std::pair<std::optional<QString>, std::optional<WakePath>> pushes[] = {
        { std::nullopt, std::nullopt },         { "wake", WakePath::silentPush },  { "Wake", std::nullopt },
        { "relay", WakePath::passivePush },     { "run", WakePath::visiblePush },  { "open", WakePath::visiblePush },
        { "approval", WakePath::visiblePush },  { "", std::nullopt },
    };
    for (const auto& [type, path] : pushes)
        EXPECT_EQ(wakePathOf(type), path) << type.value_or("absent").toStdString();
}

TEST(RemoteJob, DecodesAndTellsWaitingFromDone)
{
    const RemoteJob job = RemoteJob::fromJSON(
        json(R"({"id":"r1","kind":"home.set","status":"done","result":null,"approve_on":"phone","extra":1})"));
    EXPECT_EQ(job, (RemoteJob { "r1", "home.set", "done", {}, {}, {}, {}, QStringLiteral("phone") }));
    EXPECT_THROW(RemoteJob::fromJSON(json(R"({"id":"r1","kind":"k"})")), DecodingError);
    EXPECT_THROW(RemoteJob::fromJSON(json(R"({"id":"r1","kind":"k","status":"done","code":3})")), DecodingError);

    const std::tuple<const char*, bool, bool> statuses[] = {
        { "queued", true, false }, { "delivered", true, false }, { "done", false, true },
        { "failed", false, false }, { "Done", false, false },
    };
    for (const auto& [status, waiting, done] : statuses) {
        const RemoteJob remote { "r", "k", status };
        EXPECT_EQ(remote.isWaiting(), waiting) << status;
        EXPECT_EQ(remote.isDone(), done) << status;
    }
}
