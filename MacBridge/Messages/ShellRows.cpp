#include "MacBridge/Messages/ShellRows.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace tandrel::ShellRows {

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Reads only the shell's own shape and gives up on anything else; giving up is never an answer,
// it sends the text to the general reader.
class FlatRowsReader {
public:
    explicit FlatRowsReader(QStringView text)
        : m_at(text.utf16())
        , m_end(m_at + text.size())
    {
    }

    std::optional<std::vector<JSONObject>> rows();

private:
    enum class Order { unknown, sorted, repeatedKeys };

    JSONObject row();
    bool sortColumns();
    bool take(char16_t c);
    const char16_t* plainEnd(const char16_t* from) const;
    static bool reuse(std::vector<QString>& seen, size_t column, QStringView text);
    std::optional<QString> key(size_t column);
    std::optional<QString> escapedString(const char16_t* start, const char16_t* plain);
    std::optional<JSONValue> scalar(size_t column);
    std::optional<double> number();

    const char16_t* m_at;
    const char16_t* m_end;
    // The last key and the last plain text of each column. A row with the same keys as the rows
    // before puts its members into the tree in an order found once.
    std::vector<QString> m_keys;
    std::vector<QString> m_texts;
    std::vector<size_t> m_sortedColumns;
    Order m_order = Order::unknown;
    // The row being read: its members by column, and whether every key was one of m_keys.
    std::vector<std::pair<QString, JSONValue>> m_values;
    bool m_sharedKeys = true;
};

bool FlatRowsReader::take(char16_t c)
{
    while (m_at < m_end && isBlank(*m_at))
        ++m_at;
    if (m_at == m_end || *m_at != c)
        return false;
    ++m_at;
    return true;
}

std::optional<std::vector<JSONObject>> FlatRowsReader::rows()
{
    if (!take(u'['))
        return std::nullopt;
    std::vector<JSONObject> rows;
    if (!take(u']')) {
        do {
            if (!take(u'{'))
                return std::nullopt;
            m_values.clear();
            m_sharedKeys = true;
            if (!take(u'}')) {
                do {
                    std::optional<QString> name = key(m_values.size());
                    if (!name || !take(u':'))
                        return std::nullopt;
                    std::optional<JSONValue> value = scalar(m_values.size());
                    if (!value)
                        return std::nullopt;
                    m_values.emplace_back(std::move(*name), std::move(*value));
                } while (take(u','));
                if (!take(u'}'))
                    return std::nullopt;
            }
            rows.push_back(row());
        } while (take(u','));
        if (!take(u']'))
            return std::nullopt;
    }
    while (m_at < m_end && isBlank(*m_at))
        ++m_at;
    if (m_at != m_end)
        return std::nullopt;
    return rows;
}

JSONObject FlatRowsReader::row()
{
    JSONObject row;
    if (m_sharedKeys && m_values.size() == m_keys.size() && sortColumns()) {
        // In key order each member goes in at the end, with no search of the tree.
        for (const size_t column : m_sortedColumns)
            row.emplace_hint(row.end(), std::move(m_values[column]));
        return row;
    }
    // A repeated key keeps the later value, as the general reader does.
    for (auto& [name, value] : m_values)
        row.insert_or_assign(std::move(name), std::move(value));
    return row;
}

bool FlatRowsReader::sortColumns()
{
    if (m_order == Order::unknown) {
        m_sortedColumns.resize(m_keys.size());
        for (size_t column = 0; column < m_keys.size(); ++column)
            m_sortedColumns[column] = column;
        std::sort(m_sortedColumns.begin(), m_sortedColumns.end(),
            [&](size_t a, size_t b) { return m_keys[a] < m_keys[b]; });
        const auto repeated = std::adjacent_find(m_sortedColumns.begin(), m_sortedColumns.end(),
            [&](size_t a, size_t b) { return m_keys[a] == m_keys[b]; });
        m_order = repeated == m_sortedColumns.end() ? Order::sorted : Order::repeatedKeys;
    }
    return m_order == Order::sorted;
}

// Whether any of four UTF-16 units packed in a word is a quote, a backslash, a control character or
// half of a pair (each test is exact for "any lane", which is all the reader asks).
bool endsPlainRun(std::uint64_t units)
{
    constexpr std::uint64_t lanes = 0x0001000100010001, signs = 0x8000800080008000;
    const auto anyZero = [](std::uint64_t x) { return (x - lanes) & ~x & signs; };
    const std::uint64_t control = (units - 0x20 * lanes) & ~units & signs;
    return (control | anyZero(units ^ (u'"' * lanes)) | anyZero(units ^ (u'\\' * lanes))
               | anyZero((units & (0xF800 * lanes)) ^ (0xD800 * lanes)))
        != 0;
}

// Where the run of characters that a text can hold as they are ends. Message bodies come as long
// runs of hexadecimal digits, so four units are looked at a time.
const char16_t* FlatRowsReader::plainEnd(const char16_t* from) const
{
    for (std::uint64_t units = 0; m_end - from >= 4; from += 4) {
        std::memcpy(&units, from, sizeof units);
        if (endsPlainRun(units))
            break;
    }
    while (from < m_end && *from != u'"' && *from != u'\\' && *from >= 0x20 && !isSurrogate(*from))
        ++from;
    return from;
}

// Leaves `text` in seen[column] and says whether it was there already. Every key and many values
// (the service, the sender, the type of a file) repeat row after row, and a shared text allocates
// nothing.
bool FlatRowsReader::reuse(std::vector<QString>& seen, size_t column, QStringView text)
{
    if (column >= seen.size())
        seen.resize(column + 1);
    else if (seen[column] == text)
        return true;
    seen[column] = text.toString();
    return false;
}

std::optional<QString> FlatRowsReader::key(size_t column)
{
    while (m_at < m_end && isBlank(*m_at))
        ++m_at;
    if (m_at == m_end || *m_at != u'"')
        return std::nullopt;
    const char16_t* start = m_at + 1;
    const char16_t* end = plainEnd(start);
    if (end == m_end || *end != u'"') {
        m_sharedKeys = false;
        return escapedString(start, end);
    }
    m_at = end + 1;
    if (!reuse(m_keys, column, QStringView(start, end))) {
        m_sharedKeys = false;
        m_order = Order::unknown;
    }
    return m_keys[column];
}

// The rest of a text from the first character that is not plain: escapes, and characters outside
// the Basic Multilingual Plane, which must come as whole pairs.
std::optional<QString> FlatRowsReader::escapedString(const char16_t* start, const char16_t* plain)
{
    QString text;
    text.reserve(plain - start + 16);
    text.append(reinterpret_cast<const QChar*>(start), plain - start);
    const char16_t* at = plain;
    while (at < m_end) {
        const char16_t c = *at;
        if (c == u'"') {
            m_at = at + 1;
            return text;
        }
        if (c < 0x20)
            return std::nullopt;
        if (isSurrogate(c)) {
            if (c > 0xDBFF || m_end - at < 2 || at[1] < 0xDC00 || at[1] > 0xDFFF)
                return std::nullopt;
            text.append(QChar(c));
            text.append(QChar(at[1]));
            at += 2;
            continue;
        }
        if (c != u'\\') {
            const char16_t* end = plainEnd(at);
            text.append(reinterpret_cast<const QChar*>(at), end - at);
            at = end;
            continue;
        }
        if (m_end - at < 2)
            return std::nullopt;
        const char16_t escaped = at[1];
        at += 2;
        switch (escaped) {
        case u'"':
        case u'\\':
        case u'/':
            text.append(QChar(escaped));
            break;
        case u'b':
            text.append(QChar(0x08));
            break;
        case u'f':
            text.append(QChar(0x0C));
            break;
        case u'n':
            text.append(QChar(0x0A));
            break;
        case u'r':
            text.append(QChar(0x0D));
            break;
        case u't':
            text.append(QChar(0x09));
            break;
        case u'u': {
            if (m_end - at < 4)
                return std::nullopt;
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i, ++at) {
                const char16_t digit = *at;
                if (isDigit(digit))
                    unit = char16_t(unit * 16 + (digit - u'0'));
                else if (digit >= u'a' && digit <= u'f')
                    unit = char16_t(unit * 16 + (digit - u'a' + 10));
                else if (digit >= u'A' && digit <= u'F')
                    unit = char16_t(unit * 16 + (digit - u'A' + 10));
                else
                    return std::nullopt;
            }
            // The shell escapes control characters only; a pair of escapes is left to the
            // general reader, which also tells a lone half.
            if (isSurrogate(unit))
                return std::nullopt;
            text.append(QChar(unit));
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<JSONValue> FlatRowsReader::scalar(size_t column)
{
    while (m_at < m_end && isBlank(*m_at))
        ++m_at;
    if (m_at == m_end)
        return std::nullopt;
    if (*m_at == u'"') {
        const char16_t* start = m_at + 1;
        const char16_t* end = plainEnd(start);
        if (end == m_end || *end != u'"')
            return escapedString(start, end);
        m_at = end + 1;
        reuse(m_texts, column, QStringView(start, end));
        return m_texts[column];
    }
    if (*m_at == u'-' || isDigit(*m_at))
        return number();
    if (m_end - m_at >= 4 && QStringView(m_at, 4) == u"null") {
        m_at += 4;
        return jsonNull;
    }
    return std::nullopt;
}

// JSON's number grammar, then from_chars on the same characters the general reader would give it;
// out-of-range numbers, whose reading has its own rules there, are left to it.
std::optional<double> FlatRowsReader::number()
{
    char digits[40];
    size_t length = 0;
    while (m_at < m_end && (isDigit(*m_at) || *m_at == u'-' || *m_at == u'+' || *m_at == u'.' || *m_at == u'e'
                            || *m_at == u'E')) {
        if (length == sizeof digits)
            return std::nullopt;
        digits[length++] = char(*m_at++);
    }
    const char* end = digits + length;
    const char* p = digits;
    const auto skipDigits = [&] {
        const char* first = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        return p > first;
    };
    if (p < end && *p == '-')
        ++p;
    if (p < end && *p == '0')
        ++p;
    else if (!skipDigits())
        return std::nullopt;
    if (p < end && *p == '.') {
        ++p;
        if (!skipDigits())
            return std::nullopt;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (!skipDigits())
            return std::nullopt;
    }
    if (p != end)
        return std::nullopt;
    double value = 0;
    const auto [read, error] = std::from_chars(digits, end, value);
    if (error != std::errc() || read != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::vector<JSONObject>> read(QStringView answer)
{
    if (std::optional<std::vector<JSONObject>> rows = FlatRowsReader(answer).rows())
        return rows;
    JSONValue decoded;
    try {
        decoded = JSONValue::parse(QByteArrayView(answer.toUtf8()));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    // The answer is this value's alone, so its rows move out rather than being copied.
    JSONArray* elements = decoded.array();
    if (!elements)
        return std::nullopt;
    std::vector<JSONObject> rows;
    rows.reserve(elements->size());
    for (JSONValue& element : *elements) {
        if (JSONObject* row = element.object())
            rows.push_back(std::move(*row));
    }
    return rows;
}

} // namespace tandrel::ShellRows
