/*
 * Reads and writes the account as JSON and picks the text that names it on screen, with a fixed
 * text when the account carries none.
 */
#include "DeviceBridge/Cloud/AppAccount.h"

#include "DeviceBridge/Model/JSONRecord.h"

namespace tandrel {

QString AppAccount::displayName() const
{
    if (appleAccount)
        return *appleAccount;
    if (label)
        return *label;
    return QStringLiteral("your account");
}

AppAccount AppAccount::fromJSON(const JSONValue& json)
{
    const JSONRecord record(json);
    // These follow the member order of AppAccount; label and appleAccount share a type, so
    // swapping them would still compile.
    return { record.required<QString>(QStringLiteral("id")), record.optional<QString>(QStringLiteral("label")),
        record.optional<QString>(QStringLiteral("appleAccount")) };
}

JSONValue AppAccount::toJSON() const
{
    JSONObject object { { QStringLiteral("id"), id } };
    insertIfPresent(object, QStringLiteral("label"), label);
    insertIfPresent(object, QStringLiteral("appleAccount"), appleAccount);
    return object;
}

} // namespace tandrel
