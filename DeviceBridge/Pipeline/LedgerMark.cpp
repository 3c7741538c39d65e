#include "DeviceBridge/Pipeline/LedgerMark.h"

#include "DeviceBridge/Model/JSONRecord.h"

namespace tandrel {

LedgerMark LedgerMark::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<double>("startedAt"), record.required<double>("expiresAt"),
             record.optional<QString>("stage") };
}

JSONValue LedgerMark::toJSON() const
{
    JSONObject object { { "startedAt", startedAt }, { "expiresAt", expiresAt } };
    insertIfPresent(object, "stage", stage);
    return object;
}

} // namespace tandrel
