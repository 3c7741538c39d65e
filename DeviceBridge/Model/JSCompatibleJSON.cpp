/*
 * Serialises a JSON value in one recursive walk. writeValue branches on the type and calls
 * writeObject, writeString or formatNumber, and all their bytes pass through one Sink, which
 * collects them in a fixed buffer. The output is built as UTF-8, and the QString functions convert
 * the finished bytes. The caller's array is complete only after the Sink has flushed, which its
 * destructor does at the latest.
 */
#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace tandrel::JSCompatibleJSON {

namespace {

// The longest text takes 25 bytes: a sign, "0.", five zeros and 17 digits. Every buffer given to
// formatNumber must have this size.
constexpr int numberCapacity = 40;

// Writes the number as JavaScript's Number-to-String does, with "null" for what JSON cannot hold.
int formatNumber(double x, char* out)
{
    char* o = out;
    if (!std::isfinite(x)) {
        std::memcpy(o, "null", 4);
        return 4;
    }
    // Negative zero also compares equal to 0, so it loses its sign here, as in JavaScript.
    if (x == 0) {
        *o = '0';
        return 1;
    }
    if (x < 0) {
        *o++ = '-';
        x = -x;
    }
    // The shortest round-trip digits, in the form d[.ddd]e±x: one leading digit, never zero.
    char scientific[32];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, x, std::chars_format::scientific);
    const char* marker = std::find(scientific, written.ptr, 'e');
    char digits[24];
    int k = 0;
    for (const char* p = scientific; p < marker; ++p) {
        if (*p != '.')
            digits[k++] = *p;
    }
    while (k > 1 && digits[k - 1] == '0')
        --k;
    int exponent = 0;
    if (marker != written.ptr) {
        // from_chars accepts a minus sign but no plus, so the plus has to be stepped over.
        const char* p = marker + 1;
        if (*p == '+')
            ++p;
        std::from_chars(p, written.ptr, exponent);
    }
    // The value is 0.digits times 10^n, so n says where the decimal point falls among the k
    // digits. 1500 has digits 15 and n = 4, giving "1500"; 12.5 has n = 2, giving "12.5"; 0.00015
    // has n = -3, giving three zeros after "0.". Outside these ranges the exponent form follows:
    // 1e21 has n = 22 and gives "1e+21", 1e-7 has n = -6 and gives "1e-7".
    const int n = exponent + 1;
    if (k <= n && n <= 21) {
        std::memcpy(o, digits, k);
        o += k;
        std::memset(o, '0', n - k);
        o += n - k;
    } else if (0 < n && n <= 21) {
        std::memcpy(o, digits, n);
        o += n;
        *o++ = '.';
        std::memcpy(o, digits + n, k - n);
        o += k - n;
    } else if (-6 < n && n <= 0) {
        *o++ = '0';
        *o++ = '.';
        std::memset(o, '0', -n);
        o += -n;
        std::memcpy(o, digits, k);
        o += k;
    } else {
        *o++ = digits[0];
        if (k > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, k - 1);
            o += k - 1;
        }
        *o++ = 'e';
        *o++ = n - 1 >= 0 ? '+' : '-';
        o = std::to_chars(o, out + numberCapacity, std::abs(n - 1)).ptr;
    }
    return int(o - out);
}

// Array-index keys: canonical decimal integers from 0 to 2^32 - 2.
bool isIndexKey(const QString& key)
{
    const auto length = key.size();
    // Ten digits are enough for the largest index and cannot overflow value. "0" passes, "01" does
    // not.
    if (length == 0 || length > 10 || (length > 1 && key.front() == u'0'))
        return false;
    unsigned long long value = 0;
    for (const QChar c : key) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    // "4294967294" is still an index; "4294967295" is an ordinary key.
    return value < 4294967295ULL;
}

// Batches small writes into the caller's buffer.
class Sink {
public:
    explicit Sink(QByteArray& out) : m_out(out) { }
    ~Sink() { flush(); }
    // A copy would append the same pending bytes a second time when destroyed.
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Room for `count` more bytes, to be committed with advance().
    char* room(int count)
    {
        // A flush empties the buffer but does not enlarge it, so count must not exceed capacity;
        // the largest request here is 384 bytes. The returned pointer is good only until the next
        // room(), put() or flush().
        if (m_used + count > capacity)
            flush();
        return m_buffer + m_used;
    }
    void advance(int count) { m_used += count; }
    void put(char c)
    {
        *room(1) = c;
        advance(1);
    }
    void put(const char* text, int length)
    {
        std::memcpy(room(length), text, length);
        advance(length);
    }
    void flush()
    {
        m_out.append(m_buffer, m_used);
        m_used = 0;
    }

private:
    static constexpr int capacity = 8192;
    QByteArray& m_out;
    char m_buffer[capacity];
    int m_used = 0;
};

void writeString(const QString& text, Sink& sink)
{
    static constexpr char hex[] = "0123456789abcdef";
    sink.put('"');
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    while (p < end) {
        // Up to 6 bytes per code unit (a \u escape); a surrogate pair takes two units for 4 bytes.
        char* out = sink.room(6 * 64);
        char* const start = out;
        // Only the start of a character is bound by stop. A pair that begins on the last unit of a
        // block is read whole, because its low half is checked against end, and the next block
        // then starts one unit later.
        const char16_t* const stop = std::min(end, p + 64);
        for (; p < stop; ++p) {
            const char16_t u = *p;
            if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
                *out++ = char(u);
            } else if (u < 0x80) {
                *out++ = '\\';
                switch (u) {
                case u'"': *out++ = '"'; break;
                case u'\\': *out++ = '\\'; break;
                case 0x08: *out++ = 'b'; break;
                case 0x09: *out++ = 't'; break;
                case 0x0A: *out++ = 'n'; break;
                case 0x0C: *out++ = 'f'; break;
                case 0x0D: *out++ = 'r'; break;
                default:
                    *out++ = 'u', *out++ = '0', *out++ = '0';
                    *out++ = hex[u >> 4], *out++ = hex[u & 0xF];
                }
            } else if (u < 0x800) {
                *out++ = char(0xC0 | (u >> 6));
                *out++ = char(0x80 | (u & 0x3F));
            } else if (u >= 0xD800 && u <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                const char32_t scalar = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (p[1] - 0xDC00);
                ++p;
                *out++ = char(0xF0 | (scalar >> 18));
                *out++ = char(0x80 | ((scalar >> 12) & 0x3F));
                *out++ = char(0x80 | ((scalar >> 6) & 0x3F));
                *out++ = char(0x80 | (scalar & 0x3F));
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                // A lone surrogate has no UTF-8 form; JavaScript escapes it the same way.
                *out++ = '\\', *out++ = 'u';
                *out++ = hex[u >> 12], *out++ = hex[(u >> 8) & 0xF];
                *out++ = hex[(u >> 4) & 0xF], *out++ = hex[u & 0xF];
            } else {
                *out++ = char(0xE0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            }
        }
        sink.advance(int(out - start));
    }
    sink.put('"');
}

void writeValue(const JSONValue& value, Sink& sink);

void writeObject(const JSONObject& members, Sink& sink)
{
    sink.put('{');
    // The map is already in UTF-16 code-unit order; index keys are pulled to the front in numeric order.
    std::vector<const JSONObject::value_type*> indexMembers;
    for (const auto& member : members) {
        if (isIndexKey(member.first))
            indexMembers.push_back(&member);
    }
    // Index keys have no leading zeros, so the shorter one is the smaller number, and equal
    // lengths compare digit by digit. Plain text order would put "10" before "9".
    std::sort(indexMembers.begin(), indexMembers.end(), [](const auto* a, const auto* b) {
        return a->first.size() != b->first.size() ? a->first.size() < b->first.size() : a->first < b->first;
    });
    bool first = true;
    const auto writeMember = [&](const JSONObject::value_type& member) {
        if (!first)
            sink.put(',');
        first = false;
        writeString(member.first, sink);
        sink.put(':');
        writeValue(member.second, sink);
    };
    for (const auto* member : indexMembers)
        writeMember(*member);
    for (const auto& member : members) {
        // Index members are already written and must not appear twice. When there were none, the
        // key test is skipped.
        if (indexMembers.empty() || !isIndexKey(member.first))
            writeMember(member);
    }
    sink.put('}');
}

void writeValue(const JSONValue& value, Sink& sink)
{
    switch (value.type()) {
    case JSONValue::Type::Null:
        sink.put("null", 4);
        break;
    case JSONValue::Type::Bool:
        if (*value.boolValue())
            sink.put("true", 4);
        else
            sink.put("false", 5);
        break;
    case JSONValue::Type::Number:
        // room() runs first, as an argument, and advance() then commits only the bytes
        // formatNumber really wrote.
        sink.advance(formatNumber(*value.doubleValue(), sink.room(numberCapacity)));
        break;
    case JSONValue::Type::String:
        writeString(*value.string(), sink);
        break;
    case JSONValue::Type::Array: {
        sink.put('[');
        bool first = true;
        for (const auto& element : *value.array()) {
            if (!first)
                sink.put(',');
            first = false;
            writeValue(element, sink);
        }
        sink.put(']');
        break;
    }
    case JSONValue::Type::Object:
        writeObject(*value.object(), sink);
        break;
    }
}

} // namespace

void write(const JSONValue& value, QByteArray& utf8)
{
    // Text already in utf8 stays in front. The last bytes arrive when sink is destroyed at the end
    // of this function, before the caller looks at the array.
    Sink sink(utf8);
    writeValue(value, sink);
}

QByteArray utf8(const JSONValue& value)
{
    QByteArray text;
    write(value, text);
    return text;
}

void write(const JSONValue& value, QString& text)
{
    text += QString::fromUtf8(utf8(value));
}

QString stringify(const JSONValue& value)
{
    // The conversion loses nothing: lone surrogates were written as ASCII escapes, so the bytes
    // are well-formed UTF-8.
    return QString::fromUtf8(utf8(value));
}

QString numberToString(double number)
{
    char text[numberCapacity];
    // formatNumber writes no terminator, so its returned length marks the end of the text. NaN and
    // the infinities come out as "null" here too.
    return QString::fromLatin1(text, formatNumber(number, text));
}

} // namespace tandrel::JSCompatibleJSON
