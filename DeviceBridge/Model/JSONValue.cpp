/*
 * Builds JSON objects, extends error paths, starts the parser and converts values to and from
 * QVariant. An object's members stay sorted by key without repeats, and the binary search behind
 * the lookups depends on that, so bulk building goes through fromMembers, which sets the order
 * once. The parse overloads all end in a JSONParser made for that one call.
 */
#include "DeviceBridge/Model/JSONValue.h"

#include "DeviceBridge/Model/JSONParser.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>

#include <algorithm>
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

JSONObject::JSONObject(std::initializer_list<value_type> members)
{
    m_members.reserve(qsizetype(members.size()));
    for (const auto& member : members)
        insert(member);
}

// Sorts the span in place, then moves out the last of each run of equal keys: (b,1), (a,2), (b,3)
// sorts to (a,2), (b,1), (b,3) and gives a=2, b=3. The sort must be stable, or the later of two
// equal keys could end up first and be dropped. The caller is left with reordered, moved-from
// members.
JSONObject JSONObject::fromMembers(std::span<value_type> members)
{
    const auto byKey = [](const value_type& a, const value_type& b) { return keyLess(a.first, b.first); };
    // Members mostly come in key order already: a text this system wrote, or a literal.
    if (!std::is_sorted(members.begin(), members.end(), byKey))
        std::stable_sort(members.begin(), members.end(), byKey);
    JSONObject object;
    object.m_members.reserve(qsizetype(members.size()));
    for (auto member = members.begin(); member != members.end(); ++member) {
        // Of equal keys, now side by side in their first order, the last one stays.
        if (member + 1 != members.end() && keyEqual(member->first, (member + 1)->first))
            continue;
        // The check above looks ahead and not back, because the key before may already be moved
        // from.
        object.m_members.push_back(std::move(*member));
    }
    return object;
}

JSONValue& JSONObject::at(const QString& key)
{
    const Place place = locate(key);
    if (!place.found)
        throw std::out_of_range("JSONObject::at: no such key");
    // Indexing the non-const list detaches it, so writing through the result leaves earlier copies
    // of the object unchanged.
    return m_members[place.index].second;
}

const JSONValue& JSONObject::at(const QString& key) const
{
    const Place place = locate(key);
    if (!place.found)
        throw std::out_of_range("JSONObject::at: no such key");
    return m_members[place.index].second;
}

JSONObject::size_type JSONObject::erase(const QString& key)
{
    const Place place = locate(key);
    if (!place.found)
        return 0;
    m_members.removeAt(place.index);
    return 1;
}

DecodingError::DecodingError(const QString& reason, const QString& path)
    : std::runtime_error(describe(reason, path))
    , m_reason(reason)
    , m_path(path)
{
}

// Grows the path outwards while the error unwinds: no path inside "[2]" gives "[2]", that inside
// "held" gives "held[2]", and that inside "job" gives "job.held[2]".
DecodingError DecodingError::inside(const QString& key) const
{
    if (m_path.isEmpty())
        return DecodingError(m_reason, key);
    // The null QChar only marks that an index follows its name directly; appended, it would put a
    // real U+0000 into the path.
    const QChar separator = m_path.startsWith(u'[') ? QChar() : QChar(u'.');
    return DecodingError(m_reason, separator.isNull() ? key + m_path : key + separator + m_path);
}

JSONValue JSONValue::parse(QByteArrayView utf8)
{
    return JSONParser(utf8).parseDocument();
}

JSONValue JSONValue::parse(const QByteArray& utf8)
{
    // The explicit view selects the overload above; passing utf8 itself would call this function
    // again without end.
    return parse(QByteArrayView(utf8));
}

JSONValue JSONValue::parse(QByteArray&& utf8)
{
    // The named parameter is an lvalue, so without std::move the parser would take a mere view and
    // could hand nothing back while reading.
    return JSONParser(std::move(utf8)).parseDocument();
}

JSONValue JSONValue::parse(const QString& text)
{
    return parse(QByteArrayView(text.toUtf8()));
}

JSONValue JSONValue::object(std::initializer_list<std::pair<QString, JSONValue>> pairs)
{
    // An initializer_list has const elements, so they are copied into a vector that fromMembers
    // can sort and move from.
    std::vector<JSONObject::value_type> members(pairs);
    return JSONObject::fromMembers(members);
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

// Unlike JSONRecord::find, this returns a pointer to a member that holds null, so a caller can
// tell it from a missing key.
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
    // type() is the variant's index, so Type must list its cases in the order of m_value's
    // alternatives; otherwise the unchecked dereferences below would hit empty readers.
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
    // Null becomes a variant holding nullptr, not an invalid one; fromVariant reads both back as
    // null.
    return QVariant::fromValue(nullptr);
}

// One element or member that cannot be converted, at any depth, fails the whole conversion instead
// of being left out.
std::optional<JSONValue> JSONValue::fromVariant(const QVariant& value)
{
    // Serves both map and hash, whose iterators offer key() and value(); the hash's arbitrary
    // order is settled by fromMembers.
    const auto members = [](const auto& map) -> std::optional<JSONValue> {
        std::vector<JSONObject::value_type> members;
        members.reserve(size_t(map.size()));
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto member = fromVariant(it.value());
            if (!member)
                return std::nullopt;
            members.emplace_back(it.key(), std::move(*member));
        }
        return JSONObject::fromMembers(members);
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
        // Integers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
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
