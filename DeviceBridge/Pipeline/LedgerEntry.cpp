#include "DeviceBridge/Pipeline/LedgerEntry.h"

#include "DeviceBridge/Model/JSONRecord.h"

namespace tandrel {

LedgerEntry LedgerEntry::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<JobResult>("result"), record.required<double>("expiresAt") };
}

JSONValue LedgerEntry::toJSON() const
{
    return JSONValue::object({ { "result", result.toJSON() }, { "expiresAt", expiresAt } });
}

} // namespace tandrel
