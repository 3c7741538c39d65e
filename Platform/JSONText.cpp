/*
 * Appends JSON piece by piece to one growing text, with a single flag, m_first, deciding where
 * commas go. It is true when the next element needs no comma: at the start, after an opening
 * bracket and after a key. Writing a value or closing a container clears it.
 */
#include "Platform/JSONText.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace tandrel {

void JSONText::separate()
{
    if (!m_first)
        text += ',';
    m_first = false;
}

void JSONText::open(char bracket)
{
    separate();
    text += bracket;
    m_first = true;
}

// The closed container is itself an element of the one around it, so the flag is cleared and no
// stack is needed: in [[],1] the 1 gets its comma.
void JSONText::close(char bracket)
{
    text += bracket;
    m_first = false;
}

JSONText& JSONText::key(const char* name)
{
    separate();
    text += '"';
    text += name;
    text += "\":";
    // The value's own separate() then writes no comma and clears the flag, so the next key gets
    // one.
    m_first = true;
    return *this;
}

void JSONText::null()
{
    separate();
    text += "null";
}

void JSONText::boolean(bool value)
{
    separate();
    text += value ? "true" : "false";
}

void JSONText::integer(qint64 value)
{
    separate();
    text += QByteArray::number(value);
}

void JSONText::number(double value)
{
    separate();
    text += std::isfinite(value) ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest) : "null";
}

void JSONText::string(const QString& value)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = value.toUtf8();
    text += '"';
    for (const char byte : utf8) {
        switch (byte) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\b': text += "\\b"; break;
        case '\f': text += "\\f"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        default:
            if (uchar(byte) < 0x20) {
                text += "\\u00";
                text += hex[uchar(byte) >> 4];
                text += hex[uchar(byte) & 0xf];
            } else {
                text += byte;
            }
        }
    }
    text += '"';
}

void JSONText::string(const std::optional<QString>& value)
{
    if (value)
        string(*value);
    else
        null();
}

void JSONText::moment(const std::optional<QDateTime>& value)
{
    if (!value) {
        null();
        return;
    }
    const QDateTime utc = value->toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    // The years that need no sign nor a fifth digit, written without QDateTime's general formatter.
    if (day.year() < 1 || day.year() > 9999) {
        string(utc.toString(Qt::ISODateWithMs));
        return;
    }
    // Years of four digits give 26 characters with the quotes, so 32 leaves room for the
    // terminator.
    char written[32];
    const int length = std::snprintf(written, sizeof written, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"", day.year(),
        day.month(), day.day(), time.hour(), time.minute(), time.second(), time.msec());
    separate();
    text.append(written, length);
}

} // namespace tandrel
