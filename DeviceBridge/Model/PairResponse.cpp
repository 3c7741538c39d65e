/*
 * Reads and writes the answer to pairing as a JSON object, with "device" holding a nested
 * PairedDevice record and "token" a string.
 */
#include "DeviceBridge/Model/PairResponse.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

PairResponse PairResponse::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<PairedDevice>(u"device"_s), record.required<QString>(u"token"_s) };
}

JSONValue PairResponse::toJSON() const
{
    return JSONObject { { u"device"_s, device.toJSON() }, { u"token"_s, token } };
}

} // namespace tandrel
