#include "DeviceBridge/Model/JSONValue.h"

#include "DeviceBridge/Model/JSONParser.h"

#include <QByteArrayView>

namespace tandrel {

namespace {

std::string describe(const QString& reason, const QString& path)
{
    if (path.isEmpty())
        return reason.toStdString();
    return QStringLiteral("%1: %2").arg(path, reason).toStdString();
}

} // namespace

DecodingError::DecodingError(const QString& reason, const QString& path)
    : std::runtime_error(describe(reason, path))
    , m_reason(reason)
    , m_path(path)
{
}

DecodingError DecodingError::inside(const QString& key) const
{
    if (m_path.isEmpty())
        return DecodingError(m_reason, key);
    const QChar separator = m_path.startsWith(u'[') ? QChar() : QChar(u'.');
    return DecodingError(m_reason, separator.isNull() ? key + m_path : key + separator + m_path);
}

JSONValue JSONValue::parse(QByteArrayView utf8)
{
    return JSONParser(utf8).parseDocument();
}

JSONValue JSONValue::parse(const QString& text)
{
    return parse(QByteArrayView(text.toUtf8()));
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
