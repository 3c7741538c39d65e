#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WholeNumber.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QList>
#include <QString>

#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace tandrel {

// The one reading and writing of record fields, so that every record follows the same rules: a
// missing required key, a value of the wrong JSON type or an unknown enumeration text fails the whole
// record with a DecodingError that says where; null under an optional key is absent; unknown keys
// are ignored. Supported field types: QString, bool, double, qint64, int, JSONValue, JSONObject,
// JSONArray, enumerations with a wire form, records with fromJSON/toJSON, and QList/std::vector of
// any of these.

namespace JSONCoding {

// "a string", "null", ...: the JSON type of a value, as error messages name it.
QString typeName(const JSONValue& value);
[[noreturn]] void mismatch(const char* expected, const JSONValue& found);
[[noreturn]] void unknownEnumeration(const QString& text);

template <typename T>
struct IsList : std::false_type { };
template <typename T>
struct IsList<QList<T>> : std::true_type { };
template <typename T>
struct IsList<std::vector<T>> : std::true_type { };

} // namespace JSONCoding

// A value of type T read from JSON, by the rules above.
template <typename T>
T decodeJSON(const JSONValue& value)
{
    using namespace JSONCoding;
    if constexpr (std::is_same_v<T, JSONValue>) {
        return value;
    } else if constexpr (std::is_same_v<T, QString>) {
        if (const auto* text = value.string())
            return *text;
        mismatch("a string", value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (const auto flag = value.boolValue())
            return *flag;
        mismatch("a boolean", value);
    } else if constexpr (std::is_same_v<T, double>) {
        if (const auto number = value.doubleValue())
            return *number;
        mismatch("a number", value);
    } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, int>) {
        if (const auto number = value.doubleValue()) {
            const auto whole = WholeNumber::exact(*number);
            if (whole && *whole >= std::numeric_limits<T>::min() && *whole <= std::numeric_limits<T>::max())
                return T(*whole);
        }
        mismatch("a whole number", value);
    } else if constexpr (std::is_same_v<T, JSONObject>) {
        if (const auto* members = value.object())
            return *members;
        mismatch("an object", value);
    } else if constexpr (std::is_same_v<T, JSONArray>) {
        if (const auto* elements = value.array())
            return *elements;
        mismatch("an array", value);
    } else if constexpr (std::is_enum_v<T>) {
        const auto* text = value.string();
        if (!text)
            mismatch("a string", value);
        if (const auto known = fromWire<T>(*text))
            return *known;
        unknownEnumeration(*text);
    } else if constexpr (IsList<T>::value) {
        const auto* elements = value.array();
        if (!elements)
            mismatch("an array", value);
        T list;
        list.reserve(elements->size());
        for (std::size_t i = 0; i < elements->size(); ++i) {
            try {
                list.push_back(decodeJSON<typename T::value_type>((*elements)[i]));
            } catch (const DecodingError& error) {
                throw error.inside(QStringLiteral("[%1]").arg(i));
            }
        }
        return list;
    } else {
        return T::fromJSON(value);
    }
}

// The JSON form of a value of type T, the inverse of decodeJSON.
template <typename T>
JSONValue encodeJSON(const T& value)
{
    if constexpr (std::is_constructible_v<JSONValue, const T&> && !std::is_enum_v<T>) {
        return JSONValue(value);
    } else if constexpr (std::is_enum_v<T>) {
        return toWire(value);
    } else if constexpr (JSONCoding::IsList<T>::value) {
        JSONArray elements;
        elements.reserve(value.size());
        for (const auto& element : value)
            elements.push_back(encodeJSON(element));
        return elements;
    } else {
        return value.toJSON();
    }
}

// Writes an optional field only when it is present: absent fields are left out, never null.
template <typename T>
void insertIfPresent(JSONObject& object, const QString& key, const std::optional<T>& value)
{
    if (value)
        object.insert_or_assign(key, encodeJSON(*value));
}

// Reads the fields of one record from a JSON object.
class JSONRecord {
public:
    // Fails unless the value is an object. The record borrows the value, so it must outlive it.
    explicit JSONRecord(const JSONValue& value);
    explicit JSONRecord(JSONValue&&) = delete;

    const JSONObject& members() const { return *m_members; }
    // The value under the key; none when the key is missing or holds null.
    const JSONValue* find(const QString& key) const;

    template <typename T>
    T required(const QString& key) const
    {
        const auto found = m_members->find(key);
        if (found == m_members->end())
            missing(key);
        return decodeAt<T>(key, found->second);
    }

    template <typename T>
    std::optional<T> optional(const QString& key) const
    {
        if (const JSONValue* value = find(key))
            return decodeAt<T>(key, *value);
        return std::nullopt;
    }

private:
    [[noreturn]] static void missing(const QString& key);

    template <typename T>
    static T decodeAt(const QString& key, const JSONValue& value)
    {
        try {
            return decodeJSON<T>(value);
        } catch (const DecodingError& error) {
            throw error.inside(key);
        }
    }

    const JSONObject* m_members;
};

} // namespace tandrel
