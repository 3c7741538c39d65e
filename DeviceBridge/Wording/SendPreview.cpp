/*
 * Works out what an approval prompt shows for a job that sends something. from() reads a Messages
 * job straight from its arguments, while a cloud email job goes through its summary text:
 * jsonObjectsIn() cuts the JSON objects out of it, and email() takes recipients from the first and
 * content from the second. Both paths shorten the body with firstLinesOf(). A job that is not a
 * send, or an email without recipients, gives no preview.
 */
#include "DeviceBridge/Wording/SendPreview.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Wording/CloudSummary.h"

#include <QList>

namespace tandrel {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Each break character ends a line on its own, so "\r\n" leaves an empty line between the two.
QString firstLinesOf(const QString& text)
{
    // Trimming first keeps blank lines at the start from using up the few lines shown.
    const QString trimmed = text.trimmed();
    QStringList lines;
    qsizetype start = 0;
    bool more = false;
    // The loop runs one step past the last character, so the end of the text closes the last line
    // as a break would. The size test comes first in the condition, which keeps that extra step
    // from reading beyond the text.
    for (qsizetype i = 0; i <= trimmed.size(); ++i) {
        if (i < trimmed.size() && !isLineBreak(trimmed[i]))
            continue;
        // Reached with a full list only when one more line has ended. Four lines are therefore
        // shown without the ellipsis, while "a\nb\nc\nd\ne" gives a to d and then "…".
        if (lines.size() == SendPreview::lineLimit) {
            more = true;
            break;
        }
        lines << trimmed.mid(start, i - start);
        start = i + 1;
    }
    return lines.join(QLatin1Char('\n')) + (more ? QStringLiteral("\n…") : QString());
}

// The JSON objects written one after another into a text. Braces inside strings do not count; the
// walk stops at the first candidate that is not a complete object.
QList<JSONValue> jsonObjectsIn(const QString& text)
{
    // Scanning bytes works here because no byte of a multi-byte UTF-8 character equals a brace, a
    // quote or a backslash.
    const QByteArray bytes = text.toUtf8();
    QList<JSONValue> objects;
    qsizetype at = bytes.indexOf('{');
    while (at >= 0) {
        int depth = 0;
        bool inString = false;
        bool escaped = false;
        qsizetype end = -1;
        for (qsizetype i = at; i < bytes.size() && end < 0; ++i) {
            const char c = bytes[i];
            if (inString) {
                // The character after a backslash is passed over, so an escaped quote does not end
                // the string and a brace after it still counts as text.
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                // The depth drops only on a closing brace. For {"a":{}} it goes 1, 2, 1, 0, and
                // the last brace is the end.
                end = i;
            }
        }
        if (end < 0)
            break;
        try {
            JSONValue value = JSONValue::parse(QByteArrayView(bytes).sliced(at, end - at + 1));
            if (!value.isObject())
                break;
            objects.append(std::move(value));
        } catch (const DecodingError&) {
            break;
        }
        // The search goes on behind the closing brace, so nested objects are not listed again and
        // plain text between objects is skipped.
        at = bytes.indexOf('{', end + 1);
    }
    return objects;
}

QStringList recipientsIn(const JSONValue& object)
{
    // The order of the keys sets the order of the recipients. An address found under two keys is
    // listed twice.
    static const char* const keys[] = { "to", "cc", "bcc", "recipients", "email", "emails", "address" };
    QStringList recipients;
    for (const char* key : keys) {
        const JSONValue* value = object.find(QString::fromLatin1(key));
        if (!value)
            continue;
        if (const QString* single = value->string()) {
            recipients << *single;
        } else if (const JSONArray* many = value->array()) {
            // Elements that are not strings are left out without dropping the rest of the list.
            for (const auto& element : *many) {
                if (const QString* text = element.string())
                    recipients << *text;
            }
        }
    }
    return recipients;
}

std::optional<QString> stringIn(const JSONValue& object, const char* key)
{
    const JSONValue* value = object.find(QString::fromLatin1(key));
    return value ? value->stringValue() : std::nullopt;
}

} // namespace

QString SendPreview::title() const
{
    return kind == Kind::email ? QStringLiteral("Let your AI agent send this email")
                               : QStringLiteral("Let your AI agent send this message");
}

bool SendPreview::isSend(const Job& job)
{
    if (job.kind == JobKind::messagesSend)
        return true;
    return job.kind == JobKind::cloudApprove
        && emailTools.contains(Args(job).string(QStringLiteral("tool")).value_or(QString()));
}

std::optional<SendPreview> SendPreview::from(const Job& job)
{
    if (job.kind == JobKind::messagesSend) {
        const Args args(job);
        SendPreview preview { Kind::message };
        // "to" wins over "chat"; at most one recipient.
        for (const char* key : { "to", "chat" }) {
            const auto recipient = args.string(QString::fromLatin1(key));
            // An empty "to" does not count, so "chat" still gets its turn.
            if (recipient && !recipient->isEmpty()) {
                preview.to << *recipient;
                break;
            }
        }
        if (const auto text = args.string(QStringLiteral("text")))
            preview.firstLines = firstLinesOf(*text);
        return preview;
    }
    // Messages jobs have returned by now, so a send here is a cloud approval of one of the
    // emailTools.
    if (isSend(job))
        return email(CloudSummary::text(job));
    return std::nullopt;
}

std::optional<SendPreview> SendPreview::email(const QString& summary)
{
    const QList<JSONValue> objects = jsonObjectsIn(summary);
    if (objects.isEmpty())
        return std::nullopt;
    SendPreview preview { Kind::email, recipientsIn(objects[0]) };
    // A subject and body alone make no preview: without a recipient the caller gets none at all.
    if (preview.to.isEmpty())
        return std::nullopt;
    if (objects.size() >= 2) {
        const JSONValue& content = objects[1];
        preview.subject = stringIn(content, "subject");
        // The next key is tried only when the one before gave no value: plain "body", then "text",
        // then "html", whose markup would be shown as it stands.
        auto body = stringIn(content, "body");
        if (!body)
            body = stringIn(content, "text");
        if (!body)
            body = stringIn(content, "html");
        if (body)
            preview.firstLines = firstLinesOf(*body);
    }
    return preview;
}

} // namespace tandrel
