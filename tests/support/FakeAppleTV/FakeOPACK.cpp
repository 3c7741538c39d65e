/*
 * Turns a Value tree into OPACK bytes and back. encode passes the tree to write, which emits a tag
 * byte per value and calls itself for nested items, with sized and little laying out lengths and
 * numbers low byte first. decode runs a Reader whose cursor moves forward through the message,
 * while its list of values already met lets later bytes refer back to them. The two directions are
 * not mirror images: write emits no references and no 4-byte floats, yet Reader accepts both.
 * Malformed input ends decode with std::runtime_error.
 */
#include "FakeAppleTV/FakeOPACK.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace tandrel::fake {

// Each factory sets the kind and the one field that goes with it, so reading another field, such
// as integer on a Text, gives its default instead of failing.
Value Value::of(bool value) { Value v; v.kind = Kind::Bool; v.boolean = value; return v; }
Value Value::of(qint64 value) { Value v; v.kind = Kind::Int; v.integer = value; return v; }
Value Value::of(double value) { Value v; v.kind = Kind::Double; v.number = value; return v; }
Value Value::of(QString value) { Value v; v.kind = Kind::Text; v.text = std::move(value); return v; }
Value Value::data(QByteArray value) { Value v; v.kind = Kind::Data; v.bytes = std::move(value); return v; }
Value Value::uuid(QByteArray value) { Value v; v.kind = Kind::Uuid; v.bytes = std::move(value); return v; }
Value Value::array(QList<Value> items) { Value v; v.kind = Kind::Array; v.items = std::move(items); return v; }
Value Value::dict(QList<std::pair<QString, Value>> entries) { Value v; v.kind = Kind::Dict; v.entries = std::move(entries); return v; }

// Returns a copy of the first match. A value of another kind has no entries, so chained lookups
// end in null; has tells a missing key from a null one.
Value Value::operator[](const QString& key) const
{
    for (const auto& [k, v] : entries)
        if (k == key)
            return v;
    return Value();
}

bool Value::has(const QString& key) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == key; });
}

namespace {

void little(QByteArray& out, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char(value >> (8 * i)));
}

// Picks the tag by payload size in bytes. Up to 32 the length is part of the tag: 5 bytes of text
// start with 0x45, while 33 need 0x61 0x21. Data has no 3-byte length, so 70000 bytes take 0x63 as
// text but 0x93 as data.
void sized(QByteArray& out, const QByteArray& payload, bool text, bool longForm)
{
    const quint64 n = quint64(payload.size());
    if (longForm) {
        out.append(char(text ? 0x64 : 0x93));
        little(out, n, 4);
    } else if (n <= 32) {
        out.append(char((text ? 0x40 : 0x70) + n));
    } else if (n <= 0xFF) {
        out.append(char(text ? 0x61 : 0x91));
        little(out, n, 1);
    } else if (n <= 0xFFFF) {
        out.append(char(text ? 0x62 : 0x92));
        little(out, n, 2);
    } else if (text && n <= 0xFFFFFF) {
        out.append(char(0x63));
        little(out, n, 3);
    } else if (n <= 0xFFFFFFFF) {
        out.append(char(text ? 0x64 : 0x93));
        little(out, n, 4);
    } else {
        out.append(char(0x94));
        little(out, n, 8);
    }
    out.append(payload);
}

void write(QByteArray& out, const Value& value, const Style& style)
{
    switch (value.kind) {
    case Value::Kind::Null: out.append(char(0x04)); return;
    case Value::Kind::Bool: out.append(char(value.boolean ? 0x01 : 0x02)); return;
    case Value::Kind::Int: {
        const quint64 v = quint64(value.integer);
        // Negative values need the 8-byte form, because the shorter ones are read as unsigned: -1
        // becomes 0x33 and eight 0xFF. Otherwise the narrowest form is used: 39 is the single byte
        // 0x2F, 40 is 0x30 0x28, 300 is 0x31 0x2C 0x01.
        if (style.longForms || value.integer < 0) {
            out.append(char(0x33));
            little(out, v, 8);
        } else if (v <= 39) {
            out.append(char(0x08 + v));
        } else if (v <= 0xFF) {
            out.append(char(0x30));
            little(out, v, 1);
        } else if (v <= 0xFFFF) {
            out.append(char(0x31));
            little(out, v, 2);
        } else if (v <= 0xFFFFFFFF) {
            out.append(char(0x32));
            little(out, v, 4);
        } else {
            out.append(char(0x33));
            little(out, v, 8);
        }
        return;
    }
    case Value::Kind::Double: {
        quint64 bits;
        std::memcpy(&bits, &value.number, 8);
        out.append(char(0x36));
        little(out, bits, 8);
        return;
    }
    case Value::Kind::Text: sized(out, value.text.toUtf8(), true, style.longForms); return;
    case Value::Kind::Data: sized(out, value.bytes, false, style.longForms); return;
    // Pads a short value with zeros and cuts a long one, since the tag carries no length and the
    // reader takes exactly 16 bytes.
    case Value::Kind::Uuid: out.append(char(0x05)); out.append(value.bytes.leftJustified(16, '\0', true)); return;
    case Value::Kind::Array: {
        // The low nibble holds a count up to 14; 15 (0xDF) means the items run until 0x03, so 15
        // or more items must use that form.
        const bool open = style.terminated || value.items.size() >= 15;
        out.append(char(open ? 0xDF : 0xD0 + value.items.size()));
        for (const Value& item : value.items)
            write(out, item, style);
        if (open)
            out.append(char(0x03));
        return;
    }
    case Value::Kind::Dict: {
        auto entries = value.entries;
        // Sorts a copy by UTF-8 bytes, not by QString's UTF-16 order, which differs for characters
        // beyond U+FFFF. The stable sort keeps repeated keys in their given order.
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
        const bool open = style.terminated || entries.size() >= 15;
        out.append(char(open ? 0xEF : 0xE0 + entries.size()));
        for (const auto& [key, item] : entries) {
            write(out, Value::of(key), style);
            write(out, item, style);
        }
        if (open)
            out.append(char(0x03));
        return;
    }
    }
}

bool same(const Value& a, const Value& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Value::Kind::Int: return a.integer == b.integer;
    case Value::Kind::Double: return a.number == b.number;
    case Value::Kind::Text: return a.text == b.text;
    case Value::Kind::Data:
    case Value::Kind::Uuid: return a.bytes == b.bytes;
    default: return false;
    }
}

struct Reader {
    const QByteArray& bytes;
    qsizetype at = 0;
    QList<Value> seen;

    [[noreturn]] static void fail(const char* text) { throw std::runtime_error(text); }

    quint8 byte()
    {
        if (at >= bytes.size())
            fail("OPACK: message ends too early");
        return quint8(bytes[at++]);
    }

    quint64 little(int size)
    {
        if (bytes.size() - at < size)
            fail("OPACK: message ends too early");
        quint64 v = 0;
        for (int i = 0; i < size; ++i)
            v |= quint64(quint8(bytes[at + i])) << (8 * i);
        at += size;
        return v;
    }

    QByteArray chunk(quint64 n, bool longForm)
    {
        // Tells a length larger than the whole message from one that only exceeds what is left: in
        // a 5-byte message starting with 0x61, a length of 6 fails here and 5 fails below. Both
        // compare as quint64 before the cast, so a huge length cannot turn negative.
        if (longForm && n > quint64(bytes.size()))
            fail("OPACK: length past the end of the message");
        if (n > quint64(bytes.size() - at))
            fail("OPACK: message ends too early");
        const QByteArray out = bytes.mid(at, qsizetype(n));
        at += qsizetype(n);
        return out;
    }

    Value text(const QByteArray& utf8)
    {
        // The conversion runs when the result becomes a QString, so hasError has to be asked after
        // that. The flag keeps a leading byte order mark as text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = decoder(utf8);
        if (decoder.hasError())
            fail("OPACK: text is not UTF-8");
        return Value::of(decoded);
    }

    // Numbers distinct values in order of first appearance, which is what references count by. The
    // texts "a", "b", "a" take only indexes 0 and 1, so 0xA1 means "b"; storing the repeat would
    // shift later indexes.
    Value keep(Value v)
    {
        if (std::none_of(seen.begin(), seen.end(), [&](const Value& s) { return same(s, v); }))
            seen.append(v);
        return v;
    }

    Value ref(quint64 index)
    {
        if (index >= quint64(seen.size()))
            fail("OPACK: reference to an unknown value");
        return keep(seen[qsizetype(index)]);
    }

    bool closes()
    {
        if (at >= bytes.size())
            fail("OPACK: list or dictionary has no end");
        if (quint8(bytes[at]) != 0x03)
            return false;
        ++at;
        return true;
    }

    Value read(int depth)
    {
        // The outermost value has depth 0, so 64 levels are accepted. The limit keeps the
        // recursion from using up the stack.
        if (depth >= 64)
            fail("OPACK: nested too deep");
        const quint8 t = byte();
        if (t == 0x01 || t == 0x02)
            return Value::of(t == 0x01);
        if (t == 0x04)
            return Value();
        if (t == 0x05)
            return keep(Value::uuid(chunk(16, false)));
        if (t == 0x06)
            return keep(Value::of(qint64(little(8))));
        // Small integers, like Bool, Null and containers, return without keep and so take no
        // reference index.
        if (t >= 0x08 && t <= 0x2F)
            return Value::of(qint64(t - 0x08));
        if (t >= 0x30 && t <= 0x33)
            return keep(Value::of(qint64(little(1 << (t - 0x30)))));
        if (t == 0x35) {
            const quint32 bits = quint32(little(4));
            float f;
            std::memcpy(&f, &bits, 4);
            return keep(Value::of(double(f)));
        }
        if (t == 0x36) {
            const quint64 bits = little(8);
            double d;
            std::memcpy(&d, &bits, 8);
            return keep(Value::of(d));
        }
        if (t >= 0x40 && t <= 0x60)
            return keep(text(chunk(t - 0x40, false)));
        if (t >= 0x61 && t <= 0x64) {
            static const int sizes[] = { 1, 2, 3, 4 };
            return keep(text(chunk(little(sizes[t - 0x61]), true)));
        }
        if (t >= 0x70 && t <= 0x90)
            return keep(Value::data(chunk(t - 0x70, false)));
        if (t >= 0x91 && t <= 0x94) {
            static const int sizes[] = { 1, 2, 4, 8 };
            return keep(Value::data(chunk(little(sizes[t - 0x91]), true)));
        }
        if (t >= 0xA0 && t <= 0xC0)
            return ref(t - 0xA0);
        if (t >= 0xC1 && t <= 0xC4)
            return ref(little(t - 0xC0));
        if ((t & 0xF0) == 0xD0) {
            QList<Value> items;
            if (t == 0xDF) {
                while (!closes())
                    items.append(read(depth + 1));
            } else {
                for (int i = 0; i < t - 0xD0; ++i)
                    items.append(read(depth + 1));
            }
            return Value::array(items);
        }
        if (t >= 0xE0) {
            Value v = Value::dict({});
            const int count = t & 0x0F;
            // A low nibble of 0x0F reads pairs until 0x03, any other is their number: 0xE2 takes
            // two keys and two values. closes also consumes the end byte.
            for (int i = 0; count == 0x0F ? !closes() : i < count; ++i) {
                const Value key = read(depth + 1);
                // Keys become strings: integer 7 turns into "7", and a key that is neither text
                // nor integer into "?". A repeated name keeps its first position but takes the
                // latest value.
                const QString name = key.kind == Value::Kind::Text ? key.text
                    : key.kind == Value::Kind::Int                 ? QString::number(key.integer)
                                                                   : QStringLiteral("?");
                Value item = read(depth + 1);
                auto found = std::find_if(v.entries.begin(), v.entries.end(), [&](const auto& e) { return e.first == name; });
                if (found != v.entries.end())
                    found->second = std::move(item);
                else
                    v.entries.append({ name, std::move(item) });
            }
            return v;
        }
        throw std::runtime_error("OPACK: unknown type 0x" + QByteArray::number(t, 16).toStdString());
    }
};

} // namespace

QByteArray encode(const Value& value, Style style)
{
    QByteArray out;
    write(out, value, style);
    return out;
}

Value decode(const QByteArray& bytes)
{
    // The Reader refers to the caller's bytes without copying them, and starts with no seen
    // values, so references cannot reach into an earlier message.
    Reader reader { bytes };
    return reader.read(0);
}

} // namespace tandrel::fake
