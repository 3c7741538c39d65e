#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/InboundMessage.h"
#include "DeviceBridge/Model/OutboundMessage.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(OutboundMessage, EncodesByteExactly)
{
    const struct {
        const char* name;
        OutboundMessage message;
        QByteArray bytes;
    } cases[] = {
        { "alive", OutboundMessage::alive(), R"({"type":"alive"})" },
        { "got", OutboundMessage::got("a"), R"({"jobId":"a","type":"got"})" },
        { "plain hello", OutboundMessage::hello({ "mac.ui" }, {}, false), R"({"capabilities":["mac.ui"],"type":"hello"})" },
        { "empty hello", OutboundMessage::hello({}, {}, false), R"({"capabilities":[],"type":"hello"})" },
        { "full hello", OutboundMessage::hello({ "mac.ui" }, { "x" }, true, "1.0 7"),
          R"({"acks":true,"app":"1.0 7","capabilities":["mac.ui"],"needs":["x"],"type":"hello"})" },
        { "state", OutboundMessage::state(false), R"({"active":false,"type":"state"})" },
        { "success", OutboundMessage::result(JobResult::success("a", 3)), R"({"jobId":"a","ok":true,"result":3,"type":"result"})" },
        { "null result", OutboundMessage::result(JobResult::success("a", nullptr)),
          R"({"jobId":"a","ok":true,"result":null,"type":"result"})" },
        { "failure", OutboundMessage::result(JobResult::failure("a", "No.", ErrorCode::denied)),
          R"({"code":"denied","error":"No.","jobId":"a","ok":false,"type":"result"})" },
        { "decide", OutboundMessage::decide("a", "d1", ApprovalChoice::decline),
          R"({"decision":"decline","digest":"d1","jobId":"a","type":"decide"})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message.encoded(), c.bytes);
    }
    EXPECT_EQ(OutboundMessage::alive().encoded().size(), 16);
    EXPECT_EQ(fromWire<ApprovalChoice>(u"approve"), ApprovalChoice::approve);
    EXPECT_EQ(fromWire<ApprovalChoice>(u"Approve"), std::nullopt);
}

namespace {

const QByteArray job = R"({"id":"j","kind":"k","args":{},"needsConfirm":false,"expiresAt":1})";

InboundMessage decode(const QByteArray& frame)
{
    return InboundMessage::decode(QByteArrayView(frame));
}

} // namespace

TEST(InboundMessage, DecodesEveryType)
{
    Job expectedJob;
    expectedJob.id = "j";
    expectedJob.kind = JobKind("k");
    expectedJob.expiresAt = 1;
    const Approval approval { Approval::Decision::approved, "d", 2 };
    const struct {
        const char* name;
        QByteArray frame;
        InboundMessage message;
    } cases[] = {
        { "job", R"({"type":"job","digest":"ignored","job":)" + job + "}", { expectedJob } },
        { "approval", R"({"type":"approval","digest":"h","job":)" + job + "}", { PendingApproval { expectedJob, "h" } } },
        { "decision", R"({"type":"decision","jobId":"j","approval":{"decision":"approved","deviceId":"d","at":2}})",
          { InboundMessage::Decision { "j", approval } } },
        { "decision without approval", R"({"type":"decision","jobId":"j"})", { InboundMessage::Decision { "j" } } },
        { "claimed", R"({"type":"claimed","jobId":"j"})", { InboundMessage::Claimed { "j" } } },
        { "claimed without id", R"({"type":"claimed"})", { InboundMessage::Claimed { "" } } },
        { "lost without id", R"({"type":"lost","approval":null})", { InboundMessage::Lost { "" } } },
        { "decided", R"({"type":"decided","jobId":"j","status":"done"})", { InboundMessage::Decided { "j", "done" } } },
        { "decided without status", R"({"type":"decided"})", { InboundMessage::Decided { "", std::nullopt } } },
        { "refused", R"({"type":"decide_refused","jobId":"j","code":"stale"})", { InboundMessage::DecideRefused { "j", "stale" } } },
        { "refused without code", R"({"type":"decide_refused","jobId":"j"})", { InboundMessage::DecideRefused { "j", "error" } } },
        { "capital J", R"({"type":"Job","job":)" + job + "}", { InboundMessage::Unknown { "Job" } } },
        { "new type", R"({"type":"welcome","extra":[1]})", { InboundMessage::Unknown { "welcome" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.frame), c.message);
    }
}

TEST(InboundMessage, MalformedFramesFailAsTheySay)
{
    const struct {
        const char* name;
        QByteArray frame;
        const char* detail;
    } malformed[] = {
        { "job without job", R"({"type":"job"})", "job message without a job" },
        { "approval without digest", R"({"type":"approval","job":)" + job + "}", "approval message without job or digest" },
        { "approval without job", R"({"type":"approval","digest":"h"})", "approval message without job or digest" },
        { "decision without id", R"({"type":"decision"})", "decision without jobId" },
    };
    for (const auto& c : malformed) {
        SCOPED_TRACE(c.name);
        try {
            decode(c.frame);
            ADD_FAILURE() << "decoded";
        } catch (const BridgeError& error) {
            EXPECT_EQ(error.kind(), BridgeError::Kind::malformed);
            EXPECT_EQ(error.description(),
                      QStringLiteral("The server sent something this app does not understand (%1).").arg(c.detail));
        }
    }
    const struct {
        const char* name;
        QByteArray frame;
    } undecodable[] = {
        { "no type", R"({"jobId":"j"})" },
        { "number type", R"({"type":1})" },
        { "not an object", R"(["job"])" },
        { "not JSON", "job" },
        { "lost with an invalid job", R"({"type":"lost","jobId":"j","job":{"id":"j"}})" },
        { "claimed with a number id", R"({"type":"claimed","jobId":5})" },
        { "decided with an invalid approval", R"({"type":"decided","approval":{"decision":"maybe"}})" },
    };
    for (const auto& c : undecodable) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(decode(c.frame), DecodingError);
    }
}

TEST(BridgeError, DescribesItselfForThePerson)
{
    EXPECT_EQ(BridgeError::http(503, "Try later.", "busy").description(), QStringLiteral("Try later."));
    EXPECT_EQ(BridgeError::notSignedIn().description(), QStringLiteral("Sign in first."));
    EXPECT_EQ(BridgeError::notPaired().description(),
              QStringLiteral("This device is no longer paired. Ask your AI agent for a new pairing code."));
    EXPECT_EQ(BridgeError::http(500, "x"), BridgeError::http(500, "x"));
    EXPECT_FALSE(BridgeError::http(500, "x") == BridgeError::http(501, "x"));
}
