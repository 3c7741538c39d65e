#include "DeviceBridge/Model/JSONValue.h"

#include "DeviceBridge/Model/JSONParser.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>

#include <cmath>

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

JSONValue JSONValue::parse(const QByteArray& utf8)
{
    return parse(QByteArrayView(utf8));
}

JSONValue JSONValue::parse(QByteArray&& utf8)
{
    return JSONParser(std::move(utf8)).parseDocument();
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

QVariant JSONValue::toVariant() const
{
    switch (type()) {
    case Type::Bool:
        return *boolValue();
    case Type::Number:
        return *doubleValue();
    case Type::String:
        return *string();
    case Type::Array: {
        QVariantList list;
        list.reserve(qsizetype(array()->size()));
        for (const auto& element : *array())
            list.append(element.toVariant());
        return list;
    }
    case Type::Object: {
        QVariantMap map;
        for (const auto& [key, member] : *object())
            map.insert(key, member.toVariant());
        return map;
    }
    case Type::Null:
        break;
    }
    return QVariant::fromValue(nullptr);
}

std::optional<JSONValue> JSONValue::fromVariant(const QVariant& value)
{
    const auto members = [](const auto& map) -> std::optional<JSONValue> {
        JSONObject object;
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto member = fromVariant(it.value());
            if (!member)
                return std::nullopt;
            object.insert_or_assign(it.key(), std::move(*member));
        }
        return object;
    };
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return jsonNull;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<JSONValue>(number) : std::nullopt;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList: {
        JSONArray elements;
        for (const auto& text : value.toStringList())
            elements.push_back(text);
        return elements;
    }
    case QMetaType::QVariantList: {
        JSONArray elements;
        for (const auto& element : value.toList()) {
            auto converted = fromVariant(element);
            if (!converted)
                return std::nullopt;
            elements.push_back(std::move(*converted));
        }
        return elements;
    }
    case QMetaType::QVariantMap:
        return members(value.toMap());
    case QMetaType::QVariantHash:
        return members(value.toHash());
    default:
        return std::nullopt;
    }
}

} // namespace tandrel
