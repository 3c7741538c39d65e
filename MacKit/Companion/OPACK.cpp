#include "MacKit/Companion/OPACK.h"

#include <QHash>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <cstdint>
#include <utility>

namespace tandrel {

namespace {

constexpr int deepestLevel = 63;

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

void appendLittleEndian(QByteArray& out, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Writes the tag of a sized payload: the short form up to 32 bytes, then the first long form whose
// length field holds the size.
void appendSized(QByteArray& out, quint8 shortBase, quint8 longBase, const int (&lengthSizes)[4], QByteArrayView bytes)
{
    const auto size = quint64(bytes.size());
    if (size <= 32) {
        out.append(char(shortBase + size));
    } else {
        int form = 0;
        while (form < 3 && size >= (quint64(1) << (8 * lengthSizes[form])))
            ++form;
        out.append(char(longBase + form));
        appendLittleEndian(out, size, lengthSizes[form]);
    }
    out.append(bytes);
}

constexpr int textLengthSizes[4] = { 1, 2, 3, 4 };
constexpr int dataLengthSizes[4] = { 1, 2, 4, 8 };

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUTF8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            // A run of ASCII goes eight bytes at a time.
            ++i;
            for (quint64 word; i + 8 <= n; i += 8) {
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ULL)
                    break;
            }
            continue;
        }
        int extra;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

OPACK OPACK::data(QByteArray bytes) { return OPACK(Value(Data { std::move(bytes) })); }
OPACK OPACK::uuid(QByteArray bytes) { return OPACK(Value(Uuid { std::move(bytes) })); }

OPACK OPACK::dict(std::initializer_list<std::pair<QString, OPACK>> entries)
{
    Dict dict;
    for (const auto& [key, value] : entries)
        dict.insert_or_assign(key, value);
    return OPACK(std::move(dict));
}

OPACK::Type OPACK::type() const
{
    return std::visit(Overloaded {
                          [](std::monostate) { return Type::Null; },
                          [](bool) { return Type::Bool; },
                          [](qint64) { return Type::Int; },
                          [](double) { return Type::Double; },
                          [](const QString&) { return Type::String; },
                          [](const Data&) { return Type::Data; },
                          [](const Uuid&) { return Type::Uuid; },
                          [](const std::shared_ptr<const Array>&) { return Type::Array; },
                          [](const std::shared_ptr<const Dict>&) { return Type::Dict; },
                      },
        m_value);
}

QByteArray OPACK::encoded() const
{
    QByteArray out;
    encodeInto(out);
    return out;
}

void OPACK::encodeInto(QByteArray& out) const
{
    std::visit(Overloaded {
                   [&](std::monostate) { out.append('\x04'); },
                   [&](bool value) { out.append(value ? '\x01' : '\x02'); },
                   [&](qint64 value) {
                       // Negative integers take the 8-byte form, which keeps their bit pattern.
                       const auto bits = quint64(value);
                       if (value >= 0 && value <= 39) {
                           out.append(char(0x08 + value));
                           return;
                       }
                       int form = 3;
                       if (value >= 0 && bits <= 0xFF)
                           form = 0;
                       else if (value >= 0 && bits <= 0xFFFF)
                           form = 1;
                       else if (value >= 0 && bits <= 0xFFFFFFFF)
                           form = 2;
                       out.append(char(0x30 + form));
                       appendLittleEndian(out, bits, 1 << form);
                   },
                   [&](double value) {
                       out.append('\x36');
                       appendLittleEndian(out, std::bit_cast<quint64>(value), 8);
                   },
                   [&](const QString& text) { appendSized(out, 0x40, 0x61, textLengthSizes, text.toUtf8()); },
                   [&](const Data& data) { appendSized(out, 0x70, 0x91, dataLengthSizes, data.bytes); },
                   [&](const Uuid& uuid) {
                       QByteArray bytes = uuid.bytes.left(16);
                       bytes.append(QByteArray(16 - bytes.size(), '\0'));
                       out.append('\x05');
                       out.append(bytes);
                   },
                   [&](const std::shared_ptr<const Array>& items) {
                       const auto count = items->size();
                       out.append(char(count <= 14 ? 0xD0 + count : 0xDF));
                       for (const OPACK& item : *items)
                           item.encodeInto(out);
                       if (count > 14)
                           out.append('\x03');
                   },
                   [&](const std::shared_ptr<const Dict>& entries) {
                       const auto count = entries->size();
                       out.append(char(count <= 14 ? 0xE0 + count : 0xEF));
                       for (const auto& [key, value] : *entries) {
                           OPACK(key).encodeInto(out);
                           value.encodeInto(out);
                       }
                       if (count > 14)
                           out.append('\x03');
                   },
               },
        m_value);
}

std::optional<OPACK> OPACK::operator[](const QString& key) const
{
    const auto* entries = std::get_if<std::shared_ptr<const Dict>>(&m_value);
    if (!entries)
        return std::nullopt;
    const auto found = (*entries)->find(key);
    if (found == (*entries)->end())
        return std::nullopt;
    return found->second;
}

std::optional<bool> OPACK::boolValue() const
{
    if (const auto* value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<qint64> OPACK::intValue() const
{
    if (const auto* value = std::get_if<qint64>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<double> OPACK::doubleValue() const
{
    if (const auto* value = std::get_if<double>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<QString> OPACK::stringValue() const
{
    if (const auto* value = std::get_if<QString>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<QByteArray> OPACK::dataValue() const
{
    if (const auto* value = std::get_if<Data>(&m_value))
        return value->bytes;
    return std::nullopt;
}

std::optional<QByteArray> OPACK::uuidValue() const
{
    if (const auto* value = std::get_if<Uuid>(&m_value))
        return value->bytes;
    return std::nullopt;
}

std::optional<OPACK::Array> OPACK::arrayValue() const
{
    if (const auto* value = std::get_if<std::shared_ptr<const Array>>(&m_value))
        return **value;
    return std::nullopt;
}

std::optional<OPACK::Dict> OPACK::dictValue() const
{
    if (const auto* value = std::get_if<std::shared_ptr<const Dict>>(&m_value))
        return **value;
    return std::nullopt;
}

QString OPACK::description() const
{
    return std::visit(Overloaded {
                          [](std::monostate) { return QStringLiteral("null"); },
                          [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); },
                          [](qint64 value) { return QString::number(value); },
                          [](double value) { return QString::number(value, 'g', 17); },
                          [](const QString& text) { return text; },
                          [](const Data& data) { return QStringLiteral("<%1>").arg(QString::fromLatin1(data.bytes.toHex())); },
                          [](const Uuid& uuid) { return QStringLiteral("uuid <%1>").arg(QString::fromLatin1(uuid.bytes.toHex())); },
                          [](const std::shared_ptr<const Array>& items) {
                              QStringList parts;
                              for (const OPACK& item : *items)
                                  parts.append(item.description());
                              return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
                          },
                          [](const std::shared_ptr<const Dict>& entries) {
                              QStringList parts;
                              for (const auto& [key, value] : *entries)
                                  parts.append(key + QStringLiteral(": ") + value.description());
                              return QStringLiteral("{%1}").arg(parts.join(QStringLiteral(", ")));
                          },
                      },
        m_value);
}

bool OPACK::operator==(const OPACK& other) const
{
    if (m_value.index() != other.m_value.index())
        return false;
    return std::visit(Overloaded {
                          [](std::monostate, std::monostate) { return true; },
                          [](bool a, bool b) { return a == b; },
                          [](qint64 a, qint64 b) { return a == b; },
                          [](double a, double b) { return a == b; },
                          [](const QString& a, const QString& b) { return a == b; },
                          [](const Data& a, const Data& b) { return a.bytes == b.bytes; },
                          [](const Uuid& a, const Uuid& b) { return a.bytes == b.bytes; },
                          [](const std::shared_ptr<const Array>& a, const std::shared_ptr<const Array>& b) { return *a == *b; },
                          [](const std::shared_ptr<const Dict>& a, const std::shared_ptr<const Dict>& b) { return *a == *b; },
                          [](const auto&, const auto&) { return false; },
                      },
        m_value, other.m_value);
}

// One decode: the message, the read position and the values remembered for back-references, with
// a hash index so that remembering stays constant time per value.
class OPACKReader {
public:
    explicit OPACKReader(QByteArrayView bytes) : m_bytes(bytes) { }

    OPACK read(int depth)
    {
        if (depth > deepestLevel)
            fail("OPACK: nested too deep");
        const quint8 tag = take(1)[0];
        switch (tag) {
        case 0x01: return OPACK(true);
        case 0x02: return OPACK(false);
        case 0x04: return OPACK();
        case 0x05: return remember(OPACK::uuid(take(16).toByteArray()));
        case 0x06: return remember(OPACK(qint64(number(8))));
        case 0x30: case 0x31: case 0x32: case 0x33:
            return remember(OPACK(qint64(number(1 << (tag - 0x30)))));
        case 0x35: return remember(OPACK(double(std::bit_cast<float>(quint32(number(4))))));
        case 0x36: return remember(OPACK(std::bit_cast<double>(number(8))));
        case 0x61: case 0x62: case 0x63: case 0x64:
            return remember(text(takeLong(textLengthSizes[tag - 0x61])));
        case 0x91: case 0x92: case 0x93: case 0x94:
            return remember(OPACK::data(takeLong(dataLengthSizes[tag - 0x91]).toByteArray()));
        case 0xC1: case 0xC2: case 0xC3: case 0xC4:
            return recall(number(tag - 0xC0));
        case 0xDF: return array(depth, std::nullopt);
        default: break;
        }
        if (tag >= 0x08 && tag <= 0x2F)
            return OPACK(qint64(tag - 0x08));
        if (tag >= 0x40 && tag <= 0x60)
            return remember(text(take(tag - 0x40)));
        if (tag >= 0x70 && tag <= 0x90)
            return remember(OPACK::data(take(tag - 0x70).toByteArray()));
        if (tag >= 0xA0 && tag <= 0xC0)
            return recall(tag - 0xA0);
        if (tag >= 0xD0 && tag <= 0xDE)
            return array(depth, tag - 0xD0);
        if (tag >= 0xE0)
            return dict(depth, (tag & 0x0F) == 0x0F ? std::nullopt : std::optional<int>(tag & 0x0F));
        fail("OPACK: unknown type 0x" + QString::number(tag, 16));
    }

private:
    [[noreturn]] static void fail(const QString& text) { throw OPACK::DecodeError(text); }

    QByteArrayView take(quint64 count)
    {
        if (count > quint64(m_bytes.size() - m_position))
            fail("OPACK: message ends too early");
        const QByteArrayView bytes = m_bytes.sliced(m_position, qsizetype(count));
        m_position += qsizetype(count);
        return bytes;
    }

    quint64 number(int size)
    {
        const QByteArrayView bytes = take(size);
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value |= quint64(quint8(bytes[i])) << (8 * i);
        return value;
    }

    // A long form's payload: its length is checked against the whole message first.
    QByteArrayView takeLong(int lengthSize)
    {
        const quint64 length = number(lengthSize);
        if (length > quint64(m_bytes.size()))
            fail("OPACK: length past the end of the message");
        return take(length);
    }

    static OPACK text(QByteArrayView bytes)
    {
        if (!isUTF8(bytes))
            fail("OPACK: text is not UTF-8");
        return OPACK(QString::fromUtf8(bytes));
    }

    bool atTerminator()
    {
        if (m_position >= m_bytes.size())
            fail("OPACK: list or dictionary has no end");
        if (quint8(m_bytes[m_position]) != 0x03)
            return false;
        ++m_position;
        return true;
    }

    OPACK array(int depth, std::optional<int> count)
    {
        OPACK::Array items;
        while (count ? int(items.size()) < *count : !atTerminator())
            items.push_back(read(depth + 1));
        return OPACK(std::move(items));
    }

    OPACK dict(int depth, std::optional<int> count)
    {
        OPACK::Dict entries;
        for (int taken = 0; count ? taken < *count : !atTerminator(); ++taken) {
            const OPACK key = read(depth + 1);
            OPACK value = read(depth + 1);
            entries.insert_or_assign(keyText(key), std::move(value));
        }
        return OPACK(std::move(entries));
    }

    static QString keyText(const OPACK& key)
    {
        if (const auto text = key.stringValue())
            return *text;
        return key.description();
    }

    OPACK recall(quint64 index)
    {
        if (index >= m_remembered.size())
            fail("OPACK: reference to an unknown value");
        OPACK value = m_remembered[index];
        // A value read from the list equals its own entry, so it is already remembered; only a NaN,
        // which equals nothing, is added again.
        if (const auto number = value.doubleValue(); number && std::isnan(*number))
            m_remembered.push_back(value);
        return value;
    }

    OPACK remember(OPACK value)
    {
        const std::optional<size_t> hash = hashOf(value);
        if (!hash) {
            m_remembered.push_back(value);
            return value;
        }
        // Open addressing with linear probing; each slot keeps the full hash, so a probe rarely
        // has to compare values.
        if (2 * (m_remembered.size() + 1) > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t at = *hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.index == Slot::empty) {
                slot = { *hash, m_remembered.size() };
                break;
            }
            if (slot.hash == *hash && m_remembered[slot.index] == value)
                return value;
        }
        m_remembered.push_back(value);
        return value;
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(64, 2 * m_slots.size())));
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.index == Slot::empty)
                continue;
            size_t at = slot.hash & mask;
            while (m_slots[at].index != Slot::empty)
                at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }

    // Agrees with ==: -0.0 hashes as 0.0, and a NaN has no hash because it can never be found.
    static std::optional<size_t> hashOf(const OPACK& value)
    {
        const size_t type = size_t(value.type());
        switch (value.type()) {
        case OPACK::Type::Int: return qHashMulti(type, *value.intValue());
        case OPACK::Type::Double: {
            const double number = *value.doubleValue();
            if (std::isnan(number))
                return std::nullopt;
            return qHashMulti(type, number == 0.0 ? 0.0 : number);
        }
        case OPACK::Type::String: return qHashMulti(type, *value.stringValue());
        case OPACK::Type::Data: return qHashMulti(type, *value.dataValue());
        case OPACK::Type::Uuid: return qHashMulti(type, *value.uuidValue());
        default: return std::nullopt;
        }
    }

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    struct Slot {
        static constexpr size_t empty = SIZE_MAX;
        size_t hash = 0;
        size_t index = empty;
    };

    std::vector<OPACK> m_remembered;
    std::vector<Slot> m_slots; // the index of m_remembered, a power of two in size

};

OPACK OPACK::decode(QByteArrayView bytes)
{
    OPACKReader reader(bytes);
    return reader.read(0);
}

} // namespace tandrel
