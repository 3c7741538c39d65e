/*
 * Converts the Mac's status to and from JSON. Both directions use the same seven keys, so a key
 * changed in one must be changed in the other or the value is lost on the way back.
 */
#include "MacBridge/System/SystemStatus.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

// A missing key leaves its field empty, which is not the same as false or 0. The numbers are taken
// over without a range check here.
SystemStatus SystemStatus::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    SystemStatus status;
    status.volume = record.optional<int>(u"volume"_s);
    status.muted = record.optional<bool>(u"muted"_s);
    status.wifi = record.optional<bool>(u"wifi"_s);
    status.darkMode = record.optional<bool>(u"dark_mode"_s);
    status.batteryPercent = record.optional<int>(u"battery_percent"_s);
    status.onPower = record.optional<bool>(u"on_power"_s);
    status.charging = record.optional<bool>(u"charging"_s);
    return status;
}

// A muted of false is written out; only an empty field drops its key, so a status with nothing
// read gives an empty object.
JSONValue SystemStatus::toJSON() const
{
    JSONObject object;
    insertIfPresent(object, u"volume"_s, volume);
    insertIfPresent(object, u"muted"_s, muted);
    insertIfPresent(object, u"wifi"_s, wifi);
    insertIfPresent(object, u"dark_mode"_s, darkMode);
    insertIfPresent(object, u"battery_percent"_s, batteryPercent);
    insertIfPresent(object, u"on_power"_s, onPower);
    insertIfPresent(object, u"charging"_s, charging);
    return object;
}

} // namespace tandrel
