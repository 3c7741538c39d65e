/*
 * Turns an approval into a JSON object and back under the same three keys. The decision travels as
 * a word, and decisionNames holds the word for each enumerator.
 */
#include "DeviceBridge/Model/Approval.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

constexpr WireName<Approval::Decision> decisionNames[] {
    { Approval::Decision::approved, u"approved" },
    { Approval::Decision::declined, u"declined" },
};

} // namespace

std::span<const WireName<Approval::Decision>> wireNames(Approval::Decision)
{
    return decisionNames;
}

Approval Approval::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // The braces fill the struct by position, so these lines must keep the order in which its
    // fields are declared.
    return {
        record.required<Decision>(u"decision"_s),
        record.required<QString>(u"deviceId"_s),
        record.required<double>(u"at"_s),
    };
}

JSONValue Approval::toJSON() const
{
    return JSONObject {
        { u"decision"_s, toWire(decision) },
        { u"deviceId"_s, deviceId },
        { u"at"_s, at },
    };
}

} // namespace tandrel
