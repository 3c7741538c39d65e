/*
 * Reads the status from the service's JSON; a member the service leaves out takes the struct's own
 * initial value, so an empty object gives disabled, 60 and 0.
 */
#include "DeviceBridge/Cloud/AgentControlStatus.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

AgentControlStatus AgentControlStatus::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    const AgentControlStatus defaults;
    return {
        record.optional<bool>(u"enabled"_s).value_or(defaults.enabled),
        record.optional<qint64>(u"hourly_limit"_s).value_or(defaults.hourlyLimit),
        record.optional<qint64>(u"used_this_hour"_s).value_or(defaults.usedThisHour),
    };
}

} // namespace tandrel
