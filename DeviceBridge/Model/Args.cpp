/*
 * Reads typed values out of a job's JSON arguments and converts dates to and from text. The typed
 * getters look the key up through find and give an empty result when it is missing; need turns a
 * missing or empty string into an ExecutorError instead. Dates are parsed by one Scanner that
 * moves forward through the text and is passed on to readDate and readZone, so the parts must be
 * read in the order they are written.
 */
#include "DeviceBridge/Model/Args.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/WholeNumber.h"

#include <QTimeZone>

namespace tandrel {

namespace {

// Reads fixed-width fields and literal characters from the front of a text, all or nothing.
class Scanner {
public:
    // Holds a view and not a copy, so the text must outlive the scanner.
    explicit Scanner(QStringView text) : m_text(text) { }

    bool atEnd() const { return m_position == m_text.size(); }
    bool literal(char16_t c)
    {
        if (m_position < m_text.size() && m_text[m_position] == c) {
            ++m_position;
            return true;
        }
        return false;
    }
    // Exactly `width` ASCII digits.
    std::optional<int> digits(int width)
    {
        // The length test comes before any indexing, and the position moves only after the whole
        // field is read, so a refused field consumes nothing.
        if (m_text.size() - m_position < width)
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < width; ++i) {
            const QChar c = m_text[m_position + i];
            // Compared with the ASCII range because QChar::isDigit would also take the digits of
            // other scripts.
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        m_position += width;
        return value;
    }
    // One or more digits of a fraction of a second, read as milliseconds (truncated).
    std::optional<int> fraction()
    {
        int milliseconds = 0;
        int count = 0;
        while (m_position < m_text.size() && m_text[m_position] >= u'0' && m_text[m_position] <= u'9') {
            // Digits after the third are consumed but left out of the value, so "1239" gives 123
            // and a long fraction cannot overflow. Shorter fractions are scaled up by the loop
            // below: "5" gives 500.
            if (count < 3)
                milliseconds = milliseconds * 10 + (m_text[m_position].unicode() - u'0');
            ++count;
            ++m_position;
        }
        if (count == 0)
            return std::nullopt;
        for (int i = count; i < 3; ++i)
            milliseconds *= 10;
        return milliseconds;
    }

private:
    QStringView m_text;
    qsizetype m_position = 0;
};

std::optional<QDate> readDate(Scanner& scanner)
{
    const auto year = scanner.digits(4);
    if (!year || !scanner.literal(u'-'))
        return std::nullopt;
    const auto month = scanner.digits(2);
    if (!month || !scanner.literal(u'-'))
        return std::nullopt;
    const auto day = scanner.digits(2);
    if (!day)
        return std::nullopt;
    // QDate knows the lengths of months and leap years, so 2023-02-29 is refused here.
    const QDate date(*year, *month, *day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// Seconds east of UTC from "Z" or "+HH:MM" / "-HH:MM".
std::optional<int> readZone(Scanner& scanner)
{
    if (scanner.literal(u'Z'))
        return 0;
    int sign;
    if (scanner.literal(u'+'))
        sign = 1;
    else if (scanner.literal(u'-'))
        sign = -1;
    else
        return std::nullopt;
    const auto hours = scanner.digits(2);
    if (!hours || *hours > 23 || !scanner.literal(u':'))
        return std::nullopt;
    const auto minutes = scanner.digits(2);
    if (!minutes || *minutes > 59)
        return std::nullopt;
    // "-02:30" gives -(2 * 3600 + 30 * 60) = -9000.
    return sign * (*hours * 3600 + *minutes * 60);
}

} // namespace

Args::Args(const Job& job)
    : m_raw(job.args)
{
}

const JSONValue* Args::find(const QString& key) const
{
    const auto found = m_raw.find(key);
    // The pointer looks into m_raw, so it must not be kept longer than this object.
    return found == m_raw.end() ? nullptr : &found->second;
}

std::optional<QString> Args::string(const QString& key) const
{
    const auto* value = find(key);
    return value ? value->stringValue() : std::nullopt;
}

std::optional<bool> Args::boolean(const QString& key) const
{
    const auto* value = find(key);
    return value ? value->boolValue() : std::nullopt;
}

std::optional<double> Args::number(const QString& key) const
{
    const auto* value = find(key);
    return value ? value->doubleValue() : std::nullopt;
}

std::optional<qint64> Args::integer(const QString& key) const
{
    const auto value = number(key);
    return value ? WholeNumber::truncated(*value) : std::nullopt;
}

QStringList Args::strings(const QString& key) const
{
    QStringList texts;
    const auto* value = find(key);
    // A missing key and a value that is no array both leave the pointer null and the list empty.
    if (const auto* elements = value ? value->array() : nullptr) {
        for (const auto& element : *elements) {
            if (const auto* text = element.string())
                texts.append(*text);
        }
    }
    return texts;
}

std::optional<QDateTime> Args::date(const QString& key) const
{
    const auto text = string(key);
    return text ? parseDate(*text) : std::nullopt;
}

QString Args::need(const QString& key) const
{
    const auto text = string(key);
    if (!text || text->isEmpty())
        throw ExecutorError(QStringLiteral("\"%1\" is required.").arg(key), ErrorCode::invalidInput);
    return *text;
}

std::optional<QDateTime> Args::parseDate(const QString& text)
{
    Scanner scanner(text);
    const auto date = readDate(scanner);
    if (!date)
        return std::nullopt;
    if (scanner.atEnd())
        return QDateTime(*date, QTime(0, 0), Qt::UTC);
    if (!scanner.literal(u'T'))
        return std::nullopt;
    const auto hour = scanner.digits(2);
    if (!hour || !scanner.literal(u':'))
        return std::nullopt;
    const auto minute = scanner.digits(2);
    if (!minute || !scanner.literal(u':'))
        return std::nullopt;
    const auto second = scanner.digits(2);
    if (!second)
        return std::nullopt;
    // Starts at 0 so that a text without a fraction passes the test below; a point with no digit
    // after it leaves the value empty and is refused.
    std::optional<int> milliseconds = 0;
    if (scanner.literal(u'.'))
        milliseconds = scanner.fraction();
    if (!milliseconds)
        return std::nullopt;
    const auto offset = readZone(scanner);
    // Text left over after the zone makes the whole date invalid.
    if (!offset || !scanner.atEnd())
        return std::nullopt;
    // The scanner checks only the width of these fields, so QTime checks their ranges: hour 24 or
    // second 60 is refused.
    const QTime time(*hour, *minute, *second, *milliseconds);
    if (!time.isValid())
        return std::nullopt;
    // 09:30 at +02:00 becomes 07:30 UTC; the day, and with it the year, can change too.
    const QDateTime moment = QDateTime(*date, time, Qt::OffsetFromUTC, *offset).toUTC();
    // Dates are stored and answered with four-digit years: a zone that moves the moment out of the
    // years 1-9999 makes it no date, refused before anything is saved.
    if (moment.date().year() < 1 || moment.date().year() > 9999)
        return std::nullopt;
    return moment;
}

JSONValue Args::iso(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return jsonNull;
    const QDateTime utc = date->toUTC();
    const QDate day = utc.date();
    // Years of other widths and signs are the pattern's; the others are written by hand, as records
    // with many dates spend more on the pattern than on the rest of their work.
    if (day.year() < 1 || day.year() > 9999)
        return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
    const QTime time = utc.time();
    char text[] = "0000-00-00T00:00:00Z";
    // Writes the value from right to left over `width` zeros: put(5, 2, 7) sets "07" at indexes 5
    // and 6. Digits beyond the width would be dropped, which the year check above rules out.
    const auto put = [&](int at, int width, int value) {
        for (int i = at + width - 1; i >= at; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, 4, day.year());
    put(5, 2, day.month());
    put(8, 2, day.day());
    put(11, 2, time.hour());
    put(14, 2, time.minute());
    put(17, 2, time.second());
    // The array holds 20 characters and the terminating zero, which this length leaves out.
    return QString::fromLatin1(text, sizeof text - 1);
}

} // namespace tandrel
