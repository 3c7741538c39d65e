/*
 * Holds the part of record decoding that needs no templates: the throwers decodeJSON ends in when
 * a value does not fit, and the member lookup of JSONRecord. Errors start here with a reason and
 * no path; DecodingError::inside adds the path step by step as they pass out through each key or
 * list index.
 */
#include "DeviceBridge/Model/JSONRecord.h"

namespace tandrel {

namespace JSONCoding {

QString typeName(const JSONValue& value)
{
    switch (value.type()) {
    case JSONValue::Type::Bool:
        return QStringLiteral("a boolean");
    case JSONValue::Type::Number:
        return QStringLiteral("a number");
    case JSONValue::Type::String:
        return QStringLiteral("a string");
    case JSONValue::Type::Array:
        return QStringLiteral("an array");
    case JSONValue::Type::Object:
        return QStringLiteral("an object");
    case JSONValue::Type::Null:
        break;
    }
    return QStringLiteral("null");
}

void mismatch(const char* expected, const JSONValue& found)
{
    throw DecodingError(QStringLiteral("Expected %1 but found %2.").arg(QLatin1StringView(expected), typeName(found)));
}

void unknownEnumeration(const QString& text)
{
    throw DecodingError(QStringLiteral("\"%1\" is not one of the known values.").arg(text));
}

} // namespace JSONCoding

JSONRecord::JSONRecord(const JSONValue& value)
    : m_members(value.object())
{
    if (!m_members)
        JSONCoding::mismatch("an object", value);
}

// Treating null as missing is what makes optional() return none for it; required() searches the
// members itself, so a null there reaches decodeJSON.
const JSONValue* JSONRecord::find(const QString& key) const
{
    const auto found = m_members->find(key);
    if (found == m_members->end() || found->second.isNull())
        return nullptr;
    return &found->second;
}

void JSONRecord::missing(const QString& key)
{
    throw DecodingError(QStringLiteral("The key \"%1\" is missing.").arg(key));
}

} // namespace tandrel
