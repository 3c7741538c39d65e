#include "MacBridge/Messages/ShellRows.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace tandrel::ShellRows {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// A run of bytes that a text holds as they are, ending at `end`, and whether all of them are ASCII.
struct PlainRun {
    const char* end;
    bool ascii;
};

// Reads only the shell's own shape and gives up on anything else; giving up is never an answer,
// it sends the text to the general reader.
class FlatRowsReader {
public:
    explicit FlatRowsReader(QByteArrayView text)
        : m_at(text.data())
        , m_end(m_at + text.size())
    {
    }

    std::optional<std::vector<JSONObject>> rows();

private:
    enum class Order { unknown, sorted, repeatedKeys };
    struct Seen {
        QString text;
        QByteArrayView bytes;
    };

    JSONObject row();
    bool sortColumns();
    bool take(char c);
    PlainRun plainRun(const char* from) const;
    static bool reuse(std::vector<Seen>& seen, size_t column, QByteArrayView text);
    bool append(QString& text, const char* from, PlainRun run);
    std::optional<QString> string(std::vector<Seen>& seen, size_t column, bool& reused);
    std::optional<QString> escapedString(const char* start, PlainRun plain);
    std::optional<JSONValue> scalar(size_t column);
    std::optional<double> number();

    const char* m_at;
    const char* m_end;
    // A text that starts with U+FEFF keeps it: a text is never the start of a document.
    QStringDecoder m_utf8 { QStringDecoder::Utf8,
        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless };
    // The last plain key and the last plain text of each column. A row with the same keys as the
    // rows before puts its members into the tree in an order found once.
    std::vector<Seen> m_keys;
    std::vector<Seen> m_texts;
    std::vector<size_t> m_sortedColumns;
    Order m_order = Order::unknown;
    // The row being read: its members by column, and whether every key was one of m_keys.
    std::vector<std::pair<QString, JSONValue>> m_values;
    bool m_sharedKeys = true;
};

bool FlatRowsReader::take(char c)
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
    if (!take('['))
        return std::nullopt;
    std::vector<JSONObject> rows;
    if (!take(']')) {
        do {
            if (!take('{'))
                return std::nullopt;
            m_values.clear();
            m_sharedKeys = true;
            if (!take('}')) {
                do {
                    bool known = false;
                    std::optional<QString> name = string(m_keys, m_values.size(), known);
                    if (!known) {
                        m_sharedKeys = false;
                        m_order = Order::unknown;
                    }
                    if (!name || !take(':'))
                        return std::nullopt;
                    std::optional<JSONValue> value = scalar(m_values.size());
                    if (!value)
                        return std::nullopt;
                    m_values.emplace_back(std::move(*name), std::move(*value));
                } while (take(','));
                if (!take('}'))
                    return std::nullopt;
            }
            rows.push_back(row());
        } while (take(','));
        if (!take(']'))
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
            [&](size_t a, size_t b) { return m_keys[a].text < m_keys[b].text; });
        const auto repeated = std::adjacent_find(m_sortedColumns.begin(), m_sortedColumns.end(),
            [&](size_t a, size_t b) { return m_keys[a].text == m_keys[b].text; });
        m_order = repeated == m_sortedColumns.end() ? Order::sorted : Order::repeatedKeys;
    }
    return m_order == Order::sorted;
}

// Message bodies come as long runs of hexadecimal digits, so eight bytes are looked at a time for
// a quote, a backslash or a control character (each test is exact for "any byte", which is all
// the reader asks).
PlainRun FlatRowsReader::plainRun(const char* from) const
{
    constexpr std::uint64_t lanes = 0x0101010101010101, signs = 0x8080808080808080;
    const auto anyZero = [](std::uint64_t x) { return (x - lanes) & ~x & signs; };
    std::uint64_t highBits = 0;
    for (std::uint64_t bytes = 0; m_end - from >= 8; from += 8) {
        std::memcpy(&bytes, from, sizeof bytes);
        const std::uint64_t control = (bytes - 0x20 * lanes) & ~bytes & signs;
        if ((control | anyZero(bytes ^ ('"' * lanes)) | anyZero(bytes ^ ('\\' * lanes))) != 0)
            break;
        highBits |= bytes;
    }
    while (from < m_end && *from != '"' && *from != '\\' && static_cast<unsigned char>(*from) >= 0x20)
        highBits |= static_cast<unsigned char>(*from++);
    return { from, (highBits & signs) == 0 };
}

// Leaves the ASCII `text` in seen[column] and says whether it was there already. Every key and
// many values (the service, the sender, the type of a file) repeat row after row, and a shared text
// allocates nothing. Bytes are compared with bytes: a body differs from the one before only near
// its end.
bool FlatRowsReader::reuse(std::vector<Seen>& seen, size_t column, QByteArrayView text)
{
    if (column >= seen.size())
        seen.resize(column + 1);
    else if (seen[column].bytes == text)
        return true;
    seen[column] = { QLatin1StringView(text), text };
    return false;
}

// Bytes outside ASCII must be whole UTF-8 characters; any other bytes are the general reader's.
bool FlatRowsReader::append(QString& text, const char* from, PlainRun run)
{
    const QByteArrayView bytes(from, run.end);
    if (run.ascii) {
        text.append(QLatin1StringView(bytes));
        return true;
    }
    if (!bytes.isValidUtf8())
        return false;
    text.append(QString(m_utf8.decode(bytes)));
    return true;
}

// A key or a text value. A plain ASCII text is shared through seen[column], and `reused` says
// whether it was the one there.
std::optional<QString> FlatRowsReader::string(std::vector<Seen>& seen, size_t column, bool& reused)
{
    reused = false;
    while (m_at < m_end && isBlank(*m_at))
        ++m_at;
    if (m_at == m_end || *m_at != '"')
        return std::nullopt;
    const char* start = m_at + 1;
    const PlainRun run = plainRun(start);
    if (run.end == m_end || *run.end != '"')
        return escapedString(start, run);
    m_at = run.end + 1;
    if (run.ascii) {
        reused = reuse(seen, column, QByteArrayView(start, run.end));
        return seen[column].text;
    }
    QString text;
    if (!append(text, start, run))
        return std::nullopt;
    return text;
}

// The rest of a text from the first byte that is not plain: escapes, and whatever follows them.
std::optional<QString> FlatRowsReader::escapedString(const char* start, PlainRun plain)
{
    QString text;
    text.reserve(plain.end - start + 16);
    if (!append(text, start, plain))
        return std::nullopt;
    const char* at = plain.end;
    while (at < m_end) {
        const char c = *at;
        if (c == '"') {
            m_at = at + 1;
            return text;
        }
        if (static_cast<unsigned char>(c) < 0x20)
            return std::nullopt;
        if (c != '\\') {
            const PlainRun run = plainRun(at);
            if (!append(text, at, run))
                return std::nullopt;
            at = run.end;
            continue;
        }
        if (m_end - at < 2)
            return std::nullopt;
        const char escaped = at[1];
        at += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            text.append(QLatin1Char(escaped));
            break;
        case 'b':
            text.append(QChar(0x08));
            break;
        case 'f':
            text.append(QChar(0x0C));
            break;
        case 'n':
            text.append(QChar(0x0A));
            break;
        case 'r':
            text.append(QChar(0x0D));
            break;
        case 't':
            text.append(QChar(0x09));
            break;
        case 'u': {
            if (m_end - at < 4)
                return std::nullopt;
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i, ++at) {
                const char digit = *at;
                if (isDigit(digit))
                    unit = char16_t(unit * 16 + (digit - '0'));
                else if (digit >= 'a' && digit <= 'f')
                    unit = char16_t(unit * 16 + (digit - 'a' + 10));
                else if (digit >= 'A' && digit <= 'F')
                    unit = char16_t(unit * 16 + (digit - 'A' + 10));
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
    if (*m_at == '"') {
        bool reused = false;
        std::optional<QString> text = string(m_texts, column, reused);
        if (!text)
            return std::nullopt;
        return std::move(*text);
    }
    if (*m_at == '-' || isDigit(*m_at))
        return number();
    if (m_end - m_at >= 4 && std::memcmp(m_at, "null", 4) == 0) {
        m_at += 4;
        return jsonNull;
    }
    return std::nullopt;
}

std::optional<double> FlatRowsReader::number()
{
    // No number the shell writes is longer; a longer one is the general reader's.
    constexpr qsizetype longest = 40;
    const char* const begin = m_at;
    while (m_at < m_end && (isDigit(*m_at) || *m_at == '-' || *m_at == '+' || *m_at == '.' || *m_at == 'e'
                            || *m_at == 'E')) {
        if (m_at - begin == longest)
            return std::nullopt;
        ++m_at;
    }
    const char* const end = m_at;
    const char* p = begin;
    const auto skipDigits = [&] {
        const char* first = p;
        while (p < end && isDigit(*p))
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
    const auto [read, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || read != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::vector<JSONObject>> read(QByteArrayView answer)
{
    if (std::optional<std::vector<JSONObject>> rows = FlatRowsReader(answer).rows())
        return rows;
    JSONValue decoded;
    try {
        // Through a text, so that bytes which are not UTF-8 read as U+FFFD.
        decoded = JSONValue::parse(QString::fromUtf8(answer));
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
