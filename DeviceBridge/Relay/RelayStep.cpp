/*
 * Converts a relay step to and from JSON, and builds the narrower text meant for the relay.
 */
#include "DeviceBridge/Relay/RelayStep.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

QString RelayStep::jsonText() const
{
    JSONObject object;
    insertIfPresent(object, u"speaker"_s, speaker);
    // A step with only an input becomes an empty object here, in line with isEmpty, while toJSON
    // still writes that input.
    if (shortcut) {
        insertIfPresent(object, u"shortcut"_s, shortcut);
        insertIfPresent(object, u"input"_s, input);
    }
    return JSCompatibleJSON::stringify(object);
}

RelayStep RelayStep::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // The values fill the struct by position, so they must keep the order its fields are declared
    // in.
    return {
        record.optional<QString>(u"speaker"_s),
        record.optional<QString>(u"shortcut"_s),
        record.optional<QString>(u"input"_s),
    };
}

JSONValue RelayStep::toJSON() const
{
    JSONObject object;
    insertIfPresent(object, u"speaker"_s, speaker);
    insertIfPresent(object, u"shortcut"_s, shortcut);
    insertIfPresent(object, u"input"_s, input);
    return object;
}

} // namespace tandrel
