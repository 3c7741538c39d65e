#include "DeviceBridge/Model/JSONParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace tandrel {

namespace {

// How much is read between two hand-backs: large enough that a short text never makes a system call.
constexpr std::ptrdiff_t discardBlock = 1024 * 1024;

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The bytes that a string holds as they are, as one UTF-16 unit each: printable ASCII but the quote
// and the backslash. A table, since every byte of every string is looked up.
constexpr auto plainBytes = [] {
    std::array<bool, 256> plain {};
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

bool isPlain(unsigned char c)
{
    return plainBytes[c];
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The decimal exponent of the first significant digit of a number token that from_chars found out
// of range, so that a tiny number (which reads as zero, as in JavaScript) is told from a huge one.
long long scientificExponent(const unsigned char* p, const unsigned char* end)
{
    if (*p == '-')
        ++p;
    long long exponent = 0;
    long long significantDigits = 0;
    for (; p < end && isDigit(*p); ++p) {
        if (significantDigits || *p != '0')
            ++significantDigits;
    }
    if (significantDigits) {
        exponent = significantDigits - 1;
    } else if (p < end && *p == '.') {
        for (++p; p < end && *p == '0'; ++p)
            --exponent;
        --exponent;
    }
    while (p < end && (isDigit(*p) || *p == '.'))
        ++p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        long long written = 0;
        for (; p < end && isDigit(*p); ++p)
            written = std::min(written * 10 + (*p - '0'), 1'000'000'000LL);
        exponent += negative ? -written : written;
    }
    return exponent;
}

} // namespace

JSONParser::JSONParser(QByteArrayView utf8)
    : m_begin(reinterpret_cast<const unsigned char*>(utf8.data()))
    , m_position(m_begin)
    , m_end(m_begin + utf8.size())
    , m_kept(m_begin)
{
}

JSONParser::JSONParser(QByteArray&& utf8)
    : JSONParser(QByteArrayView(utf8))
{
    // A moved array keeps its buffer, so the view taken above stays valid. Bytes another array
    // shares, or that are not an array's own (raw data), are left as they are.
    m_discarding = utf8.isDetached();
    m_owned = std::move(utf8);
}

// Hands the whole pages between the last such point and this one back to the system. The reader never
// looks behind its position, and the buffer is only freed afterwards, which needs no content.
void JSONParser::discardBefore(const unsigned char* position)
{
    if (!m_discarding || position - m_kept < discardBlock)
        return;
    static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (std::uintptr_t(m_kept) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t to = std::uintptr_t(position) & ~(pageSize - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    m_kept = reinterpret_cast<const unsigned char*>(to);
}

// Copies an ASCII run into UTF-16, block by block, handing back the bytes behind it as it goes.
void JSONParser::widen(const unsigned char* from, const unsigned char* to, char16_t* out)
{
    while (from < to) {
        const unsigned char* blockEnd = from + std::min<std::ptrdiff_t>(to - from, discardBlock);
        out = std::copy(from, blockEnd, out);
        from = blockEnd;
        discardBefore(from);
    }
}

JSONValue JSONParser::parseDocument()
{
    skipWhitespace();
    JSONValue value = parseValue(0);
    skipWhitespace();
    if (m_position != m_end)
        fail("unexpected data after the JSON value");
    return value;
}

void JSONParser::fail(const char* reason) const
{
    throw DecodingError(QStringLiteral("The data is not valid JSON: %1 at byte %2.")
                            .arg(QLatin1StringView(reason))
                            .arg(m_position - m_begin));
}

void JSONParser::skipWhitespace()
{
    while (m_position < m_end
           && (*m_position == ' ' || *m_position == '\n' || *m_position == '\r' || *m_position == '\t'))
        ++m_position;
}

JSONValue JSONParser::parseValue(int depth)
{
    if (m_position == m_end)
        fail("the text ends where a value should start");
    switch (*m_position) {
    case '{':
        return parseObject(depth + 1);
    case '[':
        return parseArray(depth + 1);
    case '"':
        return parseShortString(m_sharedValues);
    case 't':
        expectWord("true");
        return true;
    case 'f':
        expectWord("false");
        return false;
    case 'n':
        expectWord("null");
        return jsonNull;
    default:
        if (*m_position == '-' || isDigit(*m_position))
            return parseNumber();
        fail("unexpected character");
    }
}

void JSONParser::expectWord(std::string_view word)
{
    if (std::size_t(m_end - m_position) < word.size() || std::memcmp(m_position, word.data(), word.size()) != 0)
        fail("unknown literal");
    m_position += word.size();
}

JSONValue JSONParser::parseArray(int depth)
{
    if (depth > JSONValue::maxDepth)
        fail("nesting too deep");
    ++m_position;
    skipWhitespace();
    if (m_position < m_end && *m_position == ']') {
        ++m_position;
        return JSONArray();
    }
    // The elements wait on one stack the whole reading shares, so the array is allocated once at its
    // size rather than grown step by step.
    const size_t first = m_elements.size();
    while (true) {
        skipWhitespace();
        JSONValue element = parseValue(depth);
        m_elements.push_back(std::move(element));
        skipWhitespace();
        if (m_position == m_end)
            fail("unterminated array");
        if (*m_position == ']') {
            ++m_position;
            JSONArray elements(std::make_move_iterator(m_elements.begin() + std::ptrdiff_t(first)),
                               std::make_move_iterator(m_elements.end()));
            m_elements.resize(first);
            return elements;
        }
        if (*m_position != ',')
            fail("expected ',' or ']' in an array");
        ++m_position;
    }
}

JSONValue JSONParser::parseObject(int depth)
{
    if (depth > JSONValue::maxDepth)
        fail("nesting too deep");
    ++m_position;
    skipWhitespace();
    if (m_position < m_end && *m_position == '}') {
        ++m_position;
        return JSONObject();
    }
    // As with arrays, the members wait on a shared stack and the object is made once, in key order.
    const size_t first = m_members.size();
    while (true) {
        skipWhitespace();
        if (m_position == m_end || *m_position != '"')
            fail("expected a key in an object");
        QString key = parseKey();
        skipWhitespace();
        if (m_position == m_end || *m_position != ':')
            fail("expected ':' after a key");
        ++m_position;
        skipWhitespace();
        JSONValue value = parseValue(depth);
        m_members.emplace_back(std::move(key), std::move(value));
        skipWhitespace();
        if (m_position == m_end)
            fail("unterminated object");
        if (*m_position == '}') {
            ++m_position;
            // A repeated key keeps the later value, as JavaScript's reader does.
            JSONObject members = JSONObject::fromMembers(std::span(m_members).subspan(first));
            m_members.resize(first);
            return members;
        }
        if (*m_position != ',')
            fail("expected ',' or '}' in an object");
        ++m_position;
    }
}

// The same names, and often the same short values, come back in object after object of a large
// text: a plain one that was read lately is shared rather than allocated again.
QString JSONParser::parseKey()
{
    return parseShortString(m_sharedKeys);
}

QString JSONParser::parseShortString(SharedTexts& shared)
{
    const unsigned char* start = m_position + 1;
    const unsigned char* limit = start + std::min<std::ptrdiff_t>(m_end - start, maxSharedBytes + 1);
    const unsigned char* p = start;
    size_t hash = 0;
    while (p < limit && isPlain(*p))
        hash = hash * 31 + *p++;
    if (p == limit || *p != '"')
        return parseString(p);
    const qsizetype size = p - start;
    m_position = p + 1;
    QString& slot = shared[hash % shared.size()];
    if (slot.size() != size || !std::equal(start, p, slot.utf16()))
        slot = QString::fromLatin1(reinterpret_cast<const char*>(start), size);
    return slot;
}

// The string at the reading position, whose bytes before `plainEnd` are known to be plain.
QString JSONParser::parseString(const unsigned char* plainEnd)
{
    const unsigned char* start = m_position + 1;
    const unsigned char* p = plainEnd;
    while (p < m_end && isPlain(*p))
        ++p;
    if (p < m_end && *p == '"') {
        QString text(p - start, Qt::Uninitialized);
        widen(start, p, reinterpret_cast<char16_t*>(text.data()));
        m_position = p + 1;
        return text;
    }
    // Find the closing quote first: the UTF-16 text is never longer than the UTF-8 bytes.
    const unsigned char* close = p;
    while (close < m_end && *close != '"')
        close += *close == '\\' && m_end - close > 1 ? 2 : 1;
    if (close == m_end) {
        m_position = m_end;
        fail("unterminated string");
    }
    QString text(close - start, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    m_position = start;
    while (m_position < close) {
        const unsigned char c = *m_position;
        if (isPlain(c)) {
            const unsigned char* run = m_position + 1;
            while (run < close && isPlain(*run))
                ++run;
            widen(m_position, run, out);
            out += run - m_position;
            m_position = run;
            continue;
        }
        discardBefore(m_position);
        if (c == '\\') {
            const char32_t scalar = readEscape();
            if (scalar > 0xFFFF) {
                *out++ = char16_t(0xD800 + ((scalar - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((scalar - 0x10000) & 0x3FF));
            } else {
                *out++ = char16_t(scalar);
            }
            continue;
        }
        // Before the closing quote, the only other ASCII bytes left are control characters.
        if (c < 0x80)
            fail("control character in a string");
        // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing beyond U+10FFFF.
        const std::ptrdiff_t left = close - m_position;
        const unsigned char c1 = left > 1 ? m_position[1] : 0;
        if (c >= 0xC2 && c <= 0xDF && left >= 2 && isContinuation(c1)) {
            *out++ = char16_t(((c & 0x1F) << 6) | (c1 & 0x3F));
            m_position += 2;
        } else if (c >= 0xE0 && c <= 0xEF && left >= 3 && isContinuation(c1) && isContinuation(m_position[2])
                   && (c != 0xE0 || c1 >= 0xA0) && (c != 0xED || c1 <= 0x9F)) {
            *out++ = char16_t(((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (m_position[2] & 0x3F));
            m_position += 3;
        } else if (c >= 0xF0 && c <= 0xF4 && left >= 4 && isContinuation(c1) && isContinuation(m_position[2])
                   && isContinuation(m_position[3]) && (c != 0xF0 || c1 >= 0x90) && (c != 0xF4 || c1 <= 0x8F)) {
            const char32_t scalar = (char32_t(c & 0x07) << 18) | (char32_t(c1 & 0x3F) << 12)
                | (char32_t(m_position[2] & 0x3F) << 6) | char32_t(m_position[3] & 0x3F);
            *out++ = char16_t(0xD800 + ((scalar - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((scalar - 0x10000) & 0x3FF));
            m_position += 4;
        } else {
            fail("invalid UTF-8");
        }
    }
    m_position = close + 1;
    text.truncate(out - reinterpret_cast<char16_t*>(text.data()));
    return text;
}

unsigned JSONParser::readHex4()
{
    if (m_end - m_position < 4)
        fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = *m_position;
        unsigned digit;
        if (isDigit(c))
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            fail("invalid \\u escape");
        value = value * 16 + digit;
        ++m_position;
    }
    return value;
}

char32_t JSONParser::readEscape()
{
    ++m_position;
    if (m_position == m_end)
        fail("unterminated escape");
    const unsigned char c = *m_position++;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        return c;
    case 'b':
        return 0x08;
    case 'f':
        return 0x0C;
    case 'n':
        return 0x0A;
    case 'r':
        return 0x0D;
    case 't':
        return 0x09;
    case 'u':
        break;
    default:
        --m_position;
        fail("invalid escape");
    }
    const unsigned unit = readHex4();
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        fail("lone low surrogate escape");
    if (unit < 0xD800 || unit > 0xDBFF)
        return unit;
    if (m_end - m_position < 2 || m_position[0] != '\\' || m_position[1] != 'u')
        fail("lone high surrogate escape");
    m_position += 2;
    const unsigned low = readHex4();
    if (low < 0xDC00 || low > 0xDFFF)
        fail("lone high surrogate escape");
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
}

double JSONParser::parseNumber()
{
    const unsigned char* start = m_position;
    const unsigned char* p = m_position;
    if (*p == '-')
        ++p;
    if (p == m_end || !isDigit(*p)) {
        m_position = p;
        fail("a number needs digits");
    }
    if (*p == '0') {
        ++p;
        if (p < m_end && isDigit(*p)) {
            m_position = p;
            fail("leading zero in a number");
        }
    } else {
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && *p == '.') {
        ++p;
        if (p == m_end || !isDigit(*p)) {
            m_position = p;
            fail("a fraction needs digits");
        }
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p)) {
            m_position = p;
            fail("an exponent needs digits");
        }
        while (p < m_end && isDigit(*p))
            ++p;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(p), value);
    if (error == std::errc::result_out_of_range) {
        // Underflow rounds to zero; only a magnitude beyond the largest double is refused.
        if (scientificExponent(start, p) >= 0)
            fail("number beyond the range of a double");
        value = *start == '-' ? -0.0 : 0.0;
    } else if (error != std::errc() || end != reinterpret_cast<const char*>(p)) {
        fail("unreadable number");
    }
    m_position = p;
    return value;
}

} // namespace tandrel
