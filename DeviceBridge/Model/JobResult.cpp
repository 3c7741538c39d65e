#include "DeviceBridge/Model/JobResult.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

JobResult JobResult::success(const QString& jobId, const JSONValue& result)
{
    return { jobId, true, result, std::nullopt, std::nullopt };
}

JobResult JobResult::failure(const QString& jobId, const QString& message, ErrorCode code)
{
    return { jobId, false, std::nullopt, message, toWire(code) };
}

JobResult JobResult::stalled(const QString& jobId, std::optional<JobStage> stage)
{
    QString message = stalledText;
    if (stage == JobStage::running)
        message += u' ' + stalledWords(*stage);
    else if (stage)
        message = "This device took the job but did not finish it in time. "_L1 + stalledWords(*stage)
            + " It is safe to ask again."_L1;
    return { jobId, false, std::nullopt, message, toWire(ErrorCode::timeout) };
}

JobResult JobResult::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return {
        record.required<QString>(u"jobId"_s),
        record.required<bool>(u"ok"_s),
        record.optional<JSONValue>(u"result"_s),
        record.optional<QString>(u"error"_s),
        record.optional<QString>(u"code"_s),
    };
}

JSONValue JobResult::toJSON() const
{
    JSONObject object {
        { u"jobId"_s, jobId },
        { u"ok"_s, ok },
    };
    insertIfPresent(object, u"result"_s, result);
    insertIfPresent(object, u"error"_s, error);
    insertIfPresent(object, u"code"_s, code);
    return object;
}

} // namespace tandrel
