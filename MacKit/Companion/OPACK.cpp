#include "MacKit/Companion/OPACK.h"

#include <QHash>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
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
//
// The message is walked twice. The first walk builds nothing: it counts the items of each array
// that ends with a terminator, so the second, which builds the value, gives each array its storage
// once. Grown step by step, a large one takes fresh pages and copies itself at every step, which
// costs more than the whole walk. A message the first walk cannot finish leaves the rest
// uncounted; the second meets the fault and reports it. The remembered list and its index grow as
// values are remembered: a message may name far fewer distinct values than it could.
//
// What the value will hold is counted as it is built, storage given to an array ahead included,
// and a message that would pass the bound is refused: a few bytes from the network may otherwise
// stand for many times their size.
class OPACKReader {
public:
    explicit OPACKReader(QByteArrayView bytes) : m_bytes(bytes) { }

    OPACK decode()
    {
        try {
            skip(0);
        } catch (const OPACK::DecodeError&) {
            // The read below meets it again.
        }
        m_position = 0;
        resizeIndex(minimumSlots);
        return read(0);
    }

private:
    [[noreturn]] static void fail(const QString& text) { throw OPACK::DecodeError(text); }

    // A dictionary's entries by its tag; none when a terminator ends it. 0xF0 to 0xFF read as 0xE0
    // to 0xEF.
    static std::optional<int> entryCount(quint8 tag)
    {
        return (tag & 0x0F) == 0x0F ? std::nullopt : std::optional<int>(tag & 0x0F);
    }
    static bool isReference(quint8 tag) { return tag >= 0xA0 && tag <= 0xC4; }
    // Everything but true, false, null, the small integers and the references themselves.
    static bool remembers(quint8 tag) { return tag >= 0x05 && !(tag >= 0x08 && tag <= 0x2F) && !isReference(tag); }

    OPACK read(int depth)
    {
        if (depth > deepestLevel)
            fail("OPACK: nested too deep");
        const quint8 tag = take(1)[0];
        if (tag >= 0xD0 && tag <= 0xDF)
            return array(depth, tag == 0xDF ? std::nullopt : std::optional<int>(tag - 0xD0));
        if (tag >= 0xE0)
            return dict(depth, entryCount(tag));
        const QByteArrayView bytes = payload(tag);
        if (isReference(tag))
            return recall(tag <= 0xC0 ? tag - 0xA0 : littleEndian(bytes));
        // A text's UTF-16 takes at most two bytes for each byte of its UTF-8.
        if (tag >= 0x40 && tag <= 0x64)
            charge(2 * quint64(bytes.size()));
        else if (tag == 0x05 || (tag >= 0x70 && tag <= 0x94))
            charge(quint64(bytes.size()));
        OPACK value = scalar(tag, bytes);
        return remembers(tag) ? remember(std::move(value)) : value;
    }

    // What a tag and its payload stand for, for every tag that payload() lets through but the
    // references.
    static OPACK scalar(quint8 tag, QByteArrayView bytes)
    {
        switch (tag) {
        case 0x01: return OPACK(true);
        case 0x02: return OPACK(false);
        case 0x04: return OPACK();
        case 0x05: return OPACK::uuid(bytes.toByteArray());
        case 0x35: return OPACK(double(std::bit_cast<float>(quint32(littleEndian(bytes)))));
        case 0x36: return OPACK(std::bit_cast<double>(littleEndian(bytes)));
        default: break;
        }
        if (tag >= 0x08 && tag <= 0x2F)
            return OPACK(qint64(tag - 0x08));
        if (tag >= 0x40 && tag <= 0x64)
            return text(bytes);
        if (tag >= 0x70 && tag <= 0x94)
            return OPACK::data(bytes.toByteArray());
        return OPACK(qint64(littleEndian(bytes))); // 0x06 and 0x30 to 0x33
    }

    // The payload of a value that is not a container, taken from the message: as long as its tag
    // says, or as the length that follows the tag says.
    QByteArrayView payload(quint8 tag)
    {
        switch (tag) {
        case 0x01: case 0x02: case 0x04: return {};
        case 0x05: return take(16);
        case 0x06: case 0x36: return take(8);
        case 0x30: case 0x31: case 0x32: case 0x33: return take(1 << (tag - 0x30));
        case 0x35: return take(4);
        case 0x61: case 0x62: case 0x63: case 0x64: return takeLong(textLengthSizes[tag - 0x61]);
        case 0x91: case 0x92: case 0x93: case 0x94: return takeLong(dataLengthSizes[tag - 0x91]);
        case 0xC1: case 0xC2: case 0xC3: case 0xC4: return take(tag - 0xC0);
        default: break;
        }
        if ((tag >= 0x08 && tag <= 0x2F) || (tag >= 0xA0 && tag <= 0xC0))
            return {};
        if (tag >= 0x40 && tag <= 0x60)
            return take(tag - 0x40);
        if (tag >= 0x70 && tag <= 0x90)
            return take(tag - 0x70);
        fail("OPACK: unknown type 0x" + QString::number(tag, 16));
    }

    // The first walk: reads the value's shape as read() does and counts.
    void skip(int depth)
    {
        if (depth > deepestLevel)
            fail("OPACK: nested too deep");
        const quint8 tag = take(1)[0];
        if (tag == 0xDF) {
            // Noted in the order the arrays begin, which is the order read() meets them; past a
            // bound the rest grow as they are read, so a message of many tiny arrays can't make
            // this list large.
            const size_t at = m_counts.size();
            if (at < mostCounts)
                m_counts.push_back(uncounted);
            size_t items = 0;
            for (; !atTerminator(); ++items)
                skip(depth + 1);
            if (at < mostCounts)
                m_counts[at] = items;
        } else if (tag >= 0xD0 && tag <= 0xDE) {
            for (int item = 0; item < tag - 0xD0; ++item)
                skip(depth + 1);
        } else if (tag >= 0xE0) {
            const std::optional<int> count = entryCount(tag);
            for (int entry = 0; count ? entry < *count : !atTerminator(); ++entry) {
                skip(depth + 1);
                skip(depth + 1);
            }
        } else {
            payload(tag);
        }
    }

    QByteArrayView take(quint64 count)
    {
        if (count > quint64(m_bytes.size() - m_position))
            fail("OPACK: message ends too early");
        const QByteArrayView bytes = m_bytes.sliced(m_position, qsizetype(count));
        m_position += qsizetype(count);
        return bytes;
    }

    static quint64 littleEndian(QByteArrayView bytes)
    {
        quint64 value = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            value |= quint64(quint8(bytes[i])) << (8 * i);
        return value;
    }

    // A long form's payload: its length is checked against the whole message first.
    QByteArrayView takeLong(int lengthSize)
    {
        const quint64 length = littleEndian(take(lengthSize));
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
        size_t reserved = 0;
        if (count) {
            reserved = size_t(*count);
        } else {
            if (m_nextCount < m_counts.size() && m_counts[m_nextCount] != uncounted)
                reserved = m_counts[m_nextCount];
            ++m_nextCount;
        }
        charge(quint64(reserved) * sizeof(OPACK));
        OPACK::Array items;
        items.reserve(reserved);
        while (count ? int(items.size()) < *count : !atTerminator()) {
            OPACK item = read(depth + 1);
            if (items.size() >= reserved)
                charge(sizeof(OPACK));
            items.push_back(std::move(item));
        }
        return OPACK(std::move(items));
    }

    OPACK dict(int depth, std::optional<int> count)
    {
        OPACK::Dict entries;
        for (int taken = 0; count ? taken < *count : !atTerminator(); ++taken) {
            const OPACK key = read(depth + 1);
            OPACK value = read(depth + 1);
            if (entries.insert_or_assign(keyText(key), std::move(value)).second)
                charge(entryCost);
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
            keep(value);
        return value;
    }

    OPACK remember(OPACK value)
    {
        const std::optional<quint32> hash = hashOf(value);
        if (!hash) {
            keep(value);
            return value;
        }
        // Open addressing with linear probing. Each slot's tag holds a few bits of its value's hash,
        // so a probe reads only the small array of tags until one agrees: a new value, the common
        // case, is placed without waiting on the larger arrays.
        if (slotsFor(m_remembered.size() + 1) > m_tags.size())
            grow();
        const quint8 tag = tagOf(*hash);
        const size_t size = m_tags.size();
        for (size_t at = home(*hash, size);; at = at + 1 == size ? 0 : at + 1) {
            const quint8 seen = m_tags[at];
            if (seen == emptyTag) {
                m_tags[at] = tag;
                m_indices[at] = quint32(m_remembered.size());
                break;
            }
            if (seen == tag && m_remembered[m_indices[at]] == value)
                return value;
        }
        keep(value);
        return value;
    }

    void keep(const OPACK& value)
    {
        charge(rememberedCost);
        m_remembered.push_back(value);
    }

    void charge(quint64 bytes)
    {
        m_decoded += bytes;
        if (m_decoded > OPACK::mostDecodedBytes)
            fail(OPACK::tooLargeText);
    }

    void resizeIndex(size_t count)
    {
        m_tags.assign(count, emptyTag);
        m_indices.resize(count);
    }

    void grow()
    {
        resizeIndex(2 * m_tags.size());
        const size_t size = m_tags.size();
        for (size_t index = 0; index < m_remembered.size(); ++index) {
            const std::optional<quint32> hash = hashOf(m_remembered[index]);
            if (!hash)
                continue;
            size_t at = home(*hash, size);
            while (m_tags[at] != emptyTag)
                at = at + 1 == size ? 0 : at + 1;
            m_tags[at] = tagOf(*hash);
            m_indices[at] = quint32(index);
        }
    }

    // Never the empty tag.
    static quint8 tagOf(quint32 hash) { return quint8(hash | 1); }

    // The index keeps at most two values in three slots.
    static size_t slotsFor(size_t values) { return values + values / 2 + 1; }
    // Where a hash starts its probe, for a table of any size (not only a power of two).
    static size_t home(quint32 hash, size_t size) { return size_t((quint64(hash) * size) >> 32); }

    // Agrees with ==: -0.0 hashes as 0.0, and a NaN has no hash because it can never be found.
    static std::optional<quint32> hashOf(const OPACK& value)
    {
        const size_t type = size_t(value.type());
        size_t hash = 0;
        switch (value.type()) {
        case OPACK::Type::Int: hash = qHashMulti(type, *value.intValue()); break;
        case OPACK::Type::Double: {
            const double number = *value.doubleValue();
            if (std::isnan(number))
                return std::nullopt;
            hash = qHashMulti(type, number == 0.0 ? 0.0 : number);
            break;
        }
        case OPACK::Type::String: hash = qHashMulti(type, *value.stringValue()); break;
        case OPACK::Type::Data: hash = qHashMulti(type, *value.dataValue()); break;
        case OPACK::Type::Uuid: hash = qHashMulti(type, *value.uuidValue()); break;
        default: return std::nullopt;
        }
        return quint32(hash ^ (hash >> 32));
    }

    static constexpr size_t uncounted = SIZE_MAX;
    static constexpr size_t minimumSlots = 64;
    // No more counts than values the bound lets the result hold.
    static constexpr size_t mostCounts = OPACK::mostDecodedBytes / sizeof(OPACK);
    // A dictionary's entry with its tree node; a remembered value with its share of the index.
    static constexpr quint64 entryCost = sizeof(OPACK::Dict::value_type) + 4 * sizeof(void*);
    static constexpr quint64 rememberedCost = sizeof(OPACK) + 2 * (sizeof(quint8) + sizeof(quint32));

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    std::vector<size_t> m_counts; // the items of each terminated array, in the order they begin
    size_t m_nextCount = 0;
    quint64 m_decoded = 0; // the bytes the value holds so far, by the costs above

    static constexpr quint8 emptyTag = 0;
    std::vector<OPACK> m_remembered;
    // The index: a tag and a place in m_remembered a slot. 32 bits hold the place, since every
    // remembered value takes at least a byte of the message, and a frame holds at most 16 MiB.
    std::vector<quint8> m_tags;
    std::vector<quint32> m_indices;
};

const QString OPACK::tooLargeText = QStringLiteral("OPACK: the message decodes to more than 64 MiB");

OPACK OPACK::decode(QByteArrayView bytes)
{
    OPACKReader reader(bytes);
    return reader.decode();
}

} // namespace tandrel
