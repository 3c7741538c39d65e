#include "DeviceBridge/Cloud/RemoteJob.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

RemoteJob RemoteJob::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return {
        record.required<QString>(u"id"_s),
        record.required<QString>(u"kind"_s),
        record.required<QString>(u"status"_s),
        record.optional<QString>(u"device"_s),
        record.optional<JSONValue>(u"result"_s),
        record.optional<QString>(u"error"_s),
        record.optional<QString>(u"code"_s),
        record.optional<QString>(u"approve_on"_s),
    };
}

} // namespace tandrel
