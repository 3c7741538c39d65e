/*
 * Converts the outcome of a sign-in fill to and from JSON, with all three keys required on
 * reading. The record carries only the host and two flags, never the account or password.
 */
#include "MacKit/Safari/SafariSigningIn.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

SafariSignInFill SafariSignInFill::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<QString>(u"host"_s), record.required<bool>(u"filledAccount"_s),
        record.required<bool>(u"filledPassword"_s) };
}

JSONValue SafariSignInFill::toJSON() const
{
    return JSONValue::object({ { u"host"_s, host }, { u"filledAccount"_s, filledAccount }, { u"filledPassword"_s, filledPassword } });
}

} // namespace tandrel
