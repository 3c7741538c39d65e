/*
 * Checks how a JobResult is written to and read from JSON, and how the answer for a stalled job is
 * worded. Written results are compared as exact bytes, so key order, spacing and omitted keys all
 * count.
 */
#include "DeviceBridge/Model/JobResult.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(JobResult, WritesOnlyWhatIsPresent)
{
    EXPECT_EQ(JSCompatibleJSON::utf8(JobResult::success("a", 3).toJSON()), QByteArray(R"({"jobId":"a","ok":true,"result":3})"));
    EXPECT_EQ(JSCompatibleJSON::utf8(JobResult::failure("a", "No.", ErrorCode::invalidInput).toJSON()),
              QByteArray(R"({"code":"invalid_input","error":"No.","jobId":"a","ok":false})"));
    // A present null result is written; only absence leaves the key out.
    EXPECT_EQ(JSCompatibleJSON::utf8(JobResult::success("a", nullptr).toJSON()),
              QByteArray(R"({"jobId":"a","ok":true,"result":null})"));
}

TEST(JobResult, ReadsUnknownCodesAndNullResultsAsAbsent)
{
    const auto read = [](const char* text) { return JobResult::fromJSON(JSONValue::parse(QByteArrayView(text))); };
    const auto result = read(R"({"jobId":"a","ok":false,"code":"brand_new","result":null,"error":"x"})");
    // The code is held as text, so one that ErrorCode does not know is kept and can be written
    // back unchanged.
    EXPECT_EQ(result.code, QStringLiteral("brand_new"));
    // Null and absent differ only when writing; a null result that is read comes back as absent.
    EXPECT_EQ(result.result, std::nullopt);
    EXPECT_EQ(result, JobResult::fromJSON(result.toJSON()));
    EXPECT_THROW(read(R"({"jobId":"a"})"), DecodingError);
    EXPECT_THROW(read(R"({"jobId":"a","ok":true,"error":5})"), DecodingError);
}

TEST(JobResult, StalledAnswersSayHowFarTheJobGot)
{
    // The wording tells the asker whether a retry could repeat the action: before it starts
    // nothing has changed, but once it runs the outcome is unknown. With no stage recorded, the
    // general text is used.
    const struct {
        std::optional<JobStage> stage;
        QString error;
    } cases[] = {
        { std::nullopt, JobResult::stalledText },
        { JobStage::taken,
          "This device took the job but did not finish it in time. It stopped before the action started, so "
          "nothing was changed. It is safe to ask again." },
        { JobStage::waitingForTap,
          "This device took the job but did not finish it in time. It stopped while waiting for a tap on this "
          "device, so nothing was changed. It is safe to ask again." },
        { JobStage::running,
          "This device took the job but did not finish it in time. It may or may not have been done: check "
          "before asking again. It stopped while the action was running." },
    };
    for (const auto& c : cases) {
        const auto result = JobResult::stalled("j", c.stage);
        EXPECT_EQ(result, (JobResult { "j", false, std::nullopt, c.error, QStringLiteral("timeout") }));
    }
    EXPECT_EQ(fromWire<JobStage>(u"waiting_for_tap"), JobStage::waitingForTap);
    // Wire texts match by exact case.
    EXPECT_EQ(fromWire<JobStage>(u"Running"), std::nullopt);
}
