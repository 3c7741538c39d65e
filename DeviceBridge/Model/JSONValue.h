#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

class QByteArray;
class QByteArrayView;
class QVariant;

namespace tandrel {

class JSONValue;
using JSONArray = std::vector<JSONValue>;
// Ordered by QString's operator<, which is UTF-16 code-unit order: the writer's key order starts there.
using JSONObject = std::map<QString, JSONValue>;

// A text that is not JSON, a record whose keys or types do not match, an unknown enumeration text.
// `path` names where in the value it went wrong ("approval.decision", "held[2]"); empty at the top.
// The message is the path, a colon and the reason ("held[1]: Expected a string but found a number.").
class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const QString& reason, const QString& path = {});
    QString message() const { return QString::fromUtf8(what()); }
    const QString& reason() const { return m_reason; }
    const QString& path() const { return m_path; }
    // The same error seen from the object or array that holds the failing value under `key`
    // (an array index is written as "[N]").
    DecodingError inside(const QString& key) const;

private:
    QString m_reason;
    QString m_path;
};

struct JSONNull {
    bool operator==(const JSONNull&) const = default;
};
inline constexpr JSONNull jsonNull {};

// The one dynamic value of the system: job arguments, results, request bodies and socket messages.
// Numbers are always doubles. Arrays and objects behave as owned values, but copies share them until
// one copy changes (copy on write), so passing a large result along costs nothing.
class JSONValue {
public:
    enum class Type { Bool, Number, String, Array, Object, Null };

    JSONValue() : m_value(JSONNull {}) { }
    JSONValue(JSONNull) : m_value(JSONNull {}) { }
    JSONValue(std::nullptr_t) : m_value(JSONNull {}) { }
    JSONValue(bool value) : m_value(value) { }
    JSONValue(int value) : m_value(double(value)) { }
    JSONValue(unsigned value) : m_value(double(value)) { }
    JSONValue(long value) : m_value(double(value)) { }
    JSONValue(long long value) : m_value(double(value)) { }
    JSONValue(unsigned long value) : m_value(double(value)) { }
    JSONValue(unsigned long long value) : m_value(double(value)) { }
    JSONValue(double value) : m_value(value) { }
    JSONValue(const QString& value) : m_value(value) { }
    JSONValue(QString&& value) : m_value(std::move(value)) { }
    JSONValue(const char* utf8) : m_value(QString::fromUtf8(utf8)) { }
    JSONValue(const char16_t* text) : m_value(QString::fromUtf16(text)) { }
    JSONValue(JSONArray value) : m_value(Shared<JSONArray>(std::move(value))) { }
    JSONValue(JSONObject value) : m_value(Shared<JSONObject>(std::move(value))) { }
    // Builds an object from pairs; a repeated key keeps the later value.
    static JSONValue object(std::initializer_list<std::pair<QString, JSONValue>> pairs);
    static JSONValue array(std::initializer_list<JSONValue> values);

    Type type() const { return Type(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    // Each reads only its own case: a number is never a bool, a text "true" is never a bool.
    std::optional<bool> boolValue() const;
    std::optional<double> doubleValue() const;
    std::optional<QString> stringValue() const;
    std::optional<JSONArray> arrayValue() const;
    std::optional<JSONObject> objectValue() const;
    // Borrowing forms of the readers above, for code that only looks.
    const QString* string() const { return std::get_if<QString>(&m_value); }
    const JSONArray* array() const { return shared<JSONArray>(); }
    const JSONObject* object() const { return shared<JSONObject>(); }
    // The changing forms first give this value its own copy when another value shares it.
    JSONArray* array() { return unshared<JSONArray>(); }
    JSONObject* object() { return unshared<JSONObject>(); }

    // The value under a key of an object; none for a missing key or any other case.
    std::optional<JSONValue> operator[](const QString& key) const;
    const JSONValue* find(const QString& key) const;

    // Same case and equal payloads; numbers compare as doubles (0 == -0, NaN equals nothing).
    bool operator==(const JSONValue& other) const;

    // Strict reading of JSON text (UTF-8): invalid UTF-8, lone surrogate escapes, numbers beyond
    // the double range, trailing data and nesting deeper than maxDepth are DecodingErrors.
    static constexpr int maxDepth = 512;
    static JSONValue parse(QByteArrayView utf8);
    static JSONValue parse(const QByteArray& utf8);
    // The same, from bytes given up to the reader: when they are their only copy, the part already
    // read is handed back to the system while a long string is read, so that a large text and its
    // decoded strings are not whole in memory at once. The bytes are not to be read afterwards.
    static JSONValue parse(QByteArray&& utf8);
    static JSONValue parse(const QString& text);

    // The platform's plain values: null, bool, double, QString, QVariantList and QVariantMap.
    QVariant toVariant() const;
    // Also takes integers, QStringList and QVariantHash; none for a value JSON cannot hold (a
    // non-finite double, a date, a byte array, ...).
    static std::optional<JSONValue> fromVariant(const QVariant& value);

private:
    template <typename T>
    class Shared {
    public:
        explicit Shared(T value) : m_data(std::make_shared<T>(std::move(value))) { }
        const T& get() const { return *m_data; }
        T& detached()
        {
            if (m_data.use_count() > 1)
                m_data = std::make_shared<T>(*m_data);
            return *m_data;
        }
        bool operator==(const Shared& other) const { return *m_data == *other.m_data; }

    private:
        std::shared_ptr<T> m_data;
    };

    template <typename T>
    const T* shared() const
    {
        const auto* value = std::get_if<Shared<T>>(&m_value);
        return value ? &value->get() : nullptr;
    }
    template <typename T>
    T* unshared()
    {
        auto* value = std::get_if<Shared<T>>(&m_value);
        return value ? &value->detached() : nullptr;
    }

    std::variant<bool, double, QString, Shared<JSONArray>, Shared<JSONObject>, JSONNull> m_value;
};

} // namespace tandrel
