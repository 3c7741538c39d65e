/*
 * Reads and writes an offered job as a JSON object, pairing the nested "job" record with its
 * "digest" text, which is carried unchanged.
 */
#include "DeviceBridge/Model/PendingApproval.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

PendingApproval PendingApproval::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<Job>(u"job"_s), record.required<QString>(u"digest"_s) };
}

JSONValue PendingApproval::toJSON() const
{
    return JSONObject { { u"job"_s, job.toJSON() }, { u"digest"_s, digest } };
}

} // namespace tandrel
