#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class QByteArray;
class QByteArrayView;
class QVariant;

namespace tandrel {

class JSONValue;
using JSONArray = std::vector<JSONValue>;

// The members of a JSON object in one flat array, in key order: QString's operator<, which is UTF-16
// code-unit order, where the writer's key order starts. It offers the part of std::map's interface
// the code uses, with two differences that come from the array: an insertion or erasure moves the
// members after it, so iterators and references into the object do not survive a change of its
// keys; and copies share the array until one of them changes (copy on write), so a reference taken
// into an object must not be written through after the object was copied.
class JSONObject {
public:
    using key_type = QString;
    using mapped_type = JSONValue;
    using value_type = std::pair<QString, JSONValue>;
    using size_type = std::size_t;
    using iterator = QList<value_type>::iterator;
    using const_iterator = QList<value_type>::const_iterator;

    JSONObject() = default;
    // A repeated key keeps the first value, as std::map's list constructor does.
    JSONObject(std::initializer_list<value_type> members);
    // Takes the members out of the span, in any order; a repeated key keeps the later value.
    static JSONObject fromMembers(std::span<value_type> members);

    iterator begin() { return m_members.begin(); }
    iterator end() { return m_members.end(); }
    const_iterator begin() const { return m_members.cbegin(); }
    const_iterator end() const { return m_members.cend(); }
    const_iterator cbegin() const { return m_members.cbegin(); }
    const_iterator cend() const { return m_members.cend(); }
    bool empty() const { return m_members.isEmpty(); }
    size_type size() const { return size_type(m_members.size()); }

    iterator find(const QString& key);
    const_iterator find(const QString& key) const;
    bool contains(const QString& key) const { return locate(key).found; }
    size_type count(const QString& key) const { return contains(key) ? 1 : 0; }
    // Throw std::out_of_range for a missing key.
    JSONValue& at(const QString& key);
    const JSONValue& at(const QString& key) const;
    JSONValue& operator[](const QString& key);
    JSONValue& operator[](QString&& key);

    // Each leaves a present key as it is.
    std::pair<iterator, bool> insert(const value_type& member);
    std::pair<iterator, bool> insert(value_type&& member);
    template <typename Iterator>
    void insert(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(*first);
    }
    void insert(std::initializer_list<value_type> members);
    template <typename... Args>
    std::pair<iterator, bool> emplace(Args&&... args);
    // The hint saves the search when the member belongs just before it (at the end, for members
    // that come in key order).
    template <typename... Args>
    iterator emplace_hint(const_iterator hint, Args&&... args);
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(const QString& key, Args&&... args)
    {
        return emplaceNew(key, std::forward<Args>(args)...);
    }
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(QString&& key, Args&&... args)
    {
        return emplaceNew(std::move(key), std::forward<Args>(args)...);
    }
    // Replaces the value of a present key.
    template <typename Value>
    std::pair<iterator, bool> insert_or_assign(const QString& key, Value&& value)
    {
        return assign(key, std::forward<Value>(value));
    }
    template <typename Value>
    std::pair<iterator, bool> insert_or_assign(QString&& key, Value&& value)
    {
        return assign(std::move(key), std::forward<Value>(value));
    }

    size_type erase(const QString& key);
    iterator erase(const_iterator position) { return m_members.erase(position); }
    void clear() { m_members.clear(); }

    bool operator==(const JSONObject& other) const;

private:
    struct Place {
        qsizetype index; // of the key, or where it would go
        bool found;
    };
    // Keys compare as QString's operator< does, unit by unit, without its call into the library: the
    // parser and every lookup compare keys many times over.
    static bool keyLess(QStringView a, QStringView b)
    {
        const qsizetype common = std::min(a.size(), b.size());
        const char16_t* x = a.utf16();
        const char16_t* y = b.utf16();
        if (x != y) {
            for (qsizetype i = 0; i < common; ++i) {
                if (x[i] != y[i])
                    return x[i] < y[i];
            }
        }
        return a.size() < b.size();
    }
    static bool keyEqual(QStringView a, QStringView b)
    {
        return a.size() == b.size()
            && (a.utf16() == b.utf16()
                || std::char_traits<char16_t>::compare(a.utf16(), b.utf16(), size_t(a.size())) == 0);
    }
    Place locate(QStringView key) const;
    template <typename Key, typename... Args>
    std::pair<iterator, bool> emplaceNew(Key&& key, Args&&... args);
    template <typename Key, typename Value>
    std::pair<iterator, bool> assign(Key&& key, Value&& value);

    QList<value_type> m_members;
};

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
    JSONValue(JSONObject value) : m_value(std::move(value)) { }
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
    const JSONObject* object() const { return std::get_if<JSONObject>(&m_value); }
    // The changing forms: an array that another value shares is copied for this one at once, an
    // object as it is changed.
    JSONArray* array() { return unshared<JSONArray>(); }
    JSONObject* object() { return std::get_if<JSONObject>(&m_value); }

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

    std::variant<bool, double, QString, Shared<JSONArray>, JSONObject, JSONNull> m_value;
};

inline JSONObject::Place JSONObject::locate(QStringView key) const
{
    const auto at = std::partition_point(m_members.cbegin(), m_members.cend(),
                                         [key](const value_type& member) { return keyLess(member.first, key); });
    return { at - m_members.cbegin(), at != m_members.cend() && keyEqual(at->first, key) };
}

inline bool JSONObject::operator==(const JSONObject& other) const
{
    return m_members == other.m_members;
}

inline JSONValue& JSONObject::operator[](const QString& key)
{
    return try_emplace(key).first->second;
}

inline JSONValue& JSONObject::operator[](QString&& key)
{
    return try_emplace(std::move(key)).first->second;
}

inline std::pair<JSONObject::iterator, bool> JSONObject::insert(const value_type& member)
{
    return try_emplace(member.first, member.second);
}

inline std::pair<JSONObject::iterator, bool> JSONObject::insert(value_type&& member)
{
    return try_emplace(std::move(member.first), std::move(member.second));
}

inline void JSONObject::insert(std::initializer_list<value_type> members)
{
    insert(members.begin(), members.end());
}

inline JSONObject::const_iterator JSONObject::find(const QString& key) const
{
    const Place place = locate(key);
    return place.found ? cbegin() + place.index : cend();
}

inline JSONObject::iterator JSONObject::find(const QString& key)
{
    const Place place = locate(key);
    return place.found ? begin() + place.index : end();
}

template <typename... Args>
std::pair<JSONObject::iterator, bool> JSONObject::emplace(Args&&... args)
{
    return insert(value_type(std::forward<Args>(args)...));
}

template <typename... Args>
JSONObject::iterator JSONObject::emplace_hint(const_iterator hint, Args&&... args)
{
    value_type member(std::forward<Args>(args)...);
    const bool afterPrevious = hint == cbegin() || keyLess((hint - 1)->first, member.first);
    if (afterPrevious && (hint == cend() || keyLess(member.first, hint->first)))
        return m_members.emplace(hint - cbegin(), std::move(member));
    return insert(std::move(member)).first;
}

// GCC 12 takes the moves of the null value that the subscript puts in for reads of the storage of
// the variant's other cases (clang does not know the warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <typename Key, typename... Args>
std::pair<JSONObject::iterator, bool> JSONObject::emplaceNew(Key&& key, Args&&... args)
{
    const Place place = locate(key);
    if (place.found)
        return { begin() + place.index, false };
    auto at = m_members.emplace(place.index, std::piecewise_construct, std::forward_as_tuple(std::forward<Key>(key)),
                                std::forward_as_tuple(std::forward<Args>(args)...));
    return { at, true };
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <typename Key, typename Value>
std::pair<JSONObject::iterator, bool> JSONObject::assign(Key&& key, Value&& value)
{
    const Place place = locate(key);
    if (place.found) {
        auto at = begin() + place.index;
        at->second = std::forward<Value>(value);
        return { at, false };
    }
    auto at = m_members.emplace(place.index, std::forward<Key>(key), std::forward<Value>(value));
    return { at, true };
}

} // namespace tandrel
