/*
 * Checks the JSON form of PairedDevice and of the two records that nest others: PairResponse,
 * which holds a device, and PendingApproval, which holds a job. Each is decoded, written and
 * decoded again, and the result must equal the first. A fault in a nested record makes the outer
 * one fail as well.
 */
#include "DeviceBridge/Model/PairedDevice.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/PairResponse.h"
#include "DeviceBridge/Model/PendingApproval.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

JSONValue parse(const QByteArray& text)
{
    return JSONValue::parse(QByteArrayView(text));
}

} // namespace

TEST(PairedDevice, DecodesAndDerivesWhetherItApproves)
{
    // A canApprove that is present decides the answer, in both directions: true makes the Mac an
    // approver, false stops the iPhone. When it is missing or null, the answer is derived, and
    // only an iPhone that is not a hub approves.
    const struct {
        const char* name;
        QByteArray json;
        bool approver;
    } cases[] = {
        { "iPhone, not a hub", R"({"id":"d","name":"P","platform":"ios","createdAt":1,"hub":false})", true },
        { "iPhone hub", R"({"id":"d","name":"P","platform":"ios","createdAt":1,"hub":true})", false },
        { "iPad", R"({"id":"d","name":"P","platform":"ipados","createdAt":1,"hub":false})", false },
        { "Mac that may approve", R"({"id":"d","name":"P","platform":"macos","createdAt":1,"hub":false,"canApprove":true})", true },
        { "iPhone that may not", R"({"id":"d","name":"P","platform":"ios","createdAt":1,"hub":false,"canApprove":false})", false },
        { "null canApprove", R"({"id":"d","name":"P","platform":"ios","createdAt":1,"hub":false,"canApprove":null})", true },
        { "unknown platform text", R"({"id":"d","name":"P","platform":"unknown","createdAt":1,"hub":false})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto device = PairedDevice::fromJSON(parse(c.json));
        EXPECT_EQ(device.isApprover(), c.approver);
        EXPECT_EQ(PairedDevice::fromJSON(device.toJSON()), device);
    }
    // These are refused for, in turn, a missing hub, a platform outside the known set, a platform
    // in the wrong case, a capability that is not text, and a creation time given as text. The
    // text "unknown" in the table above is itself an accepted platform; other names are not mapped
    // to it.
    for (const QByteArray json : {
             R"({"id":"d","name":"P","platform":"ios","createdAt":1})",
             R"({"id":"d","name":"P","platform":"android","createdAt":1,"hub":false})",
             R"({"id":"d","name":"P","platform":"iOS","createdAt":1,"hub":false})",
             R"({"id":"d","name":"P","platform":"ios","createdAt":1,"hub":false,"capabilities":[1]})",
             R"({"id":"d","name":"P","platform":"ios","createdAt":"1","hub":false})",
         }) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_THROW(PairedDevice::fromJSON(parse(json)), DecodingError);
    }
}

TEST(PairedDevice, WritesItsKeysAndLeavesAbsentOnesOut)
{
    const PairedDevice device { "d1", "Mac", DevicePlatform::macos, 2, std::nullopt, false, QStringList { "mac.ui" } };
    // The keys come out in alphabetical order, not in the order of the initializer. Neither
    // lastSeen nor canApprove is written, not even as null.
    EXPECT_EQ(JSCompatibleJSON::utf8(device.toJSON()),
              QByteArray(R"({"capabilities":["mac.ui"],"createdAt":2,"hub":false,"id":"d1","name":"Mac","platform":"macos"})"));
}

TEST(PairedDevice, PairResponsesAndPendingApprovalsNestTheirRecords)
{
    const auto response = PairResponse::fromJSON(
        parse(R"({"token":"t","device":{"id":"d","name":"P","platform":"macos","createdAt":1,"hub":false,"lastSeen":3}})"));
    EXPECT_EQ(response.token, QStringLiteral("t"));
    EXPECT_EQ(response.device.lastSeen, 3.0);
    EXPECT_EQ(PairResponse::fromJSON(response.toJSON()), response);
    // The device lacks required fields, and its DecodingError passes out through the response.
    EXPECT_THROW(PairResponse::fromJSON(parse(R"({"token":"t","device":{"id":"d"}})")), DecodingError);

    const QByteArray job = R"({"id":"j","kind":"k","args":{"a":1},"needsConfirm":true,"expiresAt":1})";
    const auto pending = PendingApproval::fromJSON(parse(R"({"digest":"abc","job":)" + job + "}"));
    // The approval has no id of its own on the wire; it answers with the id of its job.
    EXPECT_EQ(pending.id(), QStringLiteral("j"));
    EXPECT_EQ(PendingApproval::fromJSON(pending.toJSON()), pending);
    auto other = pending;
    // The digest stays "abc" in both, so the inequality has to come from the arguments deep inside
    // the job.
    other.job.args["a"] = 2;
    EXPECT_NE(other, pending);
    EXPECT_THROW(PendingApproval::fromJSON(parse(R"({"job":)" + job + "}")), DecodingError);
    // The digest is present here, but a job with just an id is incomplete and fails the approval
    // with it.
    EXPECT_THROW(PendingApproval::fromJSON(parse(R"({"digest":"abc","job":{"id":"j"}})")), DecodingError);
}
