/*
 * Maps a PairedDevice to and from a flat JSON object. Both directions use the same eight keys, so
 * a renamed key must change in both.
 */
#include "DeviceBridge/Model/PairedDevice.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

PairedDevice PairedDevice::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // The values fill the members by position, so their order must follow the declaration order in
    // the struct.
    return {
        record.required<QString>(u"id"_s),
        record.required<QString>(u"name"_s),
        record.required<DevicePlatform>(u"platform"_s),
        record.required<double>(u"createdAt"_s),
        record.optional<double>(u"lastSeen"_s),
        record.required<bool>(u"hub"_s),
        record.optional<QStringList>(u"capabilities"_s),
        record.optional<bool>(u"canApprove"_s),
    };
}

JSONValue PairedDevice::toJSON() const
{
    JSONObject object {
        { u"id"_s, id },
        { u"name"_s, name },
        { u"platform"_s, toWire(platform) },
        { u"createdAt"_s, createdAt },
        { u"hub"_s, hub },
    };
    // Optional fields stay out of the list above and are added here one by one.
    insertIfPresent(object, u"lastSeen"_s, lastSeen);
    insertIfPresent(object, u"capabilities"_s, capabilities);
    insertIfPresent(object, u"canApprove"_s, canApprove);
    return object;
}

} // namespace tandrel
