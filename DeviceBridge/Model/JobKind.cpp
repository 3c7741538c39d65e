#include "DeviceBridge/Model/JobKind.h"

#include "DeviceBridge/Model/JSONRecord.h"

namespace tandrel {

JobKind JobKind::fromJSON(const JSONValue& value)
{
    return JobKind(decodeJSON<QString>(value));
}

} // namespace tandrel
