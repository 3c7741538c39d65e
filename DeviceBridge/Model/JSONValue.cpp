#include "DeviceBridge/Model/JSONValue.h"

namespace tandrel {

DecodingError::DecodingError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

JSONValue JSONValue::object(std::initializer_list<std::pair<QString, JSONValue>> pairs)
{
    JSONObject object;
    for (const auto& [key, value] : pairs)
        object.insert_or_assign(key, value);
    return JSONValue(std::move(object));
}

JSONValue JSONValue::array(std::initializer_list<JSONValue> values)
{
    return JSONValue(JSONArray(values));
}

std::optional<bool> JSONValue::boolValue() const
{
    if (const auto* value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<double> JSONValue::doubleValue() const
{
    if (const auto* value = std::get_if<double>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<QString> JSONValue::stringValue() const
{
    if (const auto* value = string())
        return *value;
    return std::nullopt;
}

std::optional<JSONArray> JSONValue::arrayValue() const
{
    if (const auto* value = array())
        return *value;
    return std::nullopt;
}

std::optional<JSONObject> JSONValue::objectValue() const
{
    if (const auto* value = object())
        return *value;
    return std::nullopt;
}

const JSONValue* JSONValue::find(const QString& key) const
{
    const auto* members = object();
    if (!members)
        return nullptr;
    const auto found = members->find(key);
    return found == members->end() ? nullptr : &found->second;
}

std::optional<JSONValue> JSONValue::operator[](const QString& key) const
{
    if (const auto* value = find(key))
        return *value;
    return std::nullopt;
}

bool JSONValue::operator==(const JSONValue& other) const
{
    // std::variant's == compares doubles with ==, arrays and maps element by element.
    return m_value == other.m_value;
}

} // namespace tandrel
