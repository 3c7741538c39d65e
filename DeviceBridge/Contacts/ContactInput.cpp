/*
 * Turns a JSON object of arguments into checked contact fields, or throws at the first one that
 * breaks a rule. The constructor calls one reader per field; the readers share `given` to tell
 * absent from present and `refuse` to throw. List fields go through `readList`, which hands each
 * entry to an e-mail, phone or postal reader. The static helpers need no instance, and the
 * birthday reader relies on `day` for its parsing.
 */
#include "DeviceBridge/Contacts/ContactInput.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QDate>
#include <QUrl>

#include <functional>

namespace tandrel {

namespace {

// The text limits count perceived characters, while `minPhoneDigits` counts code points that are
// numerals.
constexpr qsizetype maxURL = 2000;
constexpr qsizetype maxEmail = 200;
constexpr qsizetype maxPhone = 40;
constexpr qsizetype maxType = 40;
constexpr qsizetype maxPostal = 300;
constexpr int minPhoneDigits = 3;

const QString exampleAddress = QStringLiteral("name@example.com");

// Never returns, so the readers can use a value right after the check that refuses its absence.
[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::invalidInput);
}

QString quoted(const QString& key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

// A missing key and a JSON null both count as not given, so null leaves a field alone where an
// empty text clears it. The pointer leads into `args` and is good only while that object stays
// unchanged.
const JSONValue* given(const JSONObject& args, const QString& key)
{
    const auto found = args.find(key);
    if (found == args.end() || found->second.isNull())
        return nullptr;
    return &found->second;
}

std::optional<QString> readText(const JSONObject& args, const QString& key, qsizetype limit)
{
    const JSONValue* value = given(args, key);
    if (!value)
        return std::nullopt;
    const QString* text = value->string();
    if (!text)
        refuse(quoted(key) + QStringLiteral(" must be text."));
    // Counted before trimming: with a limit of 200, a name of 200 letters and a trailing space is
    // refused.
    if (PerceivedText::count(*text) > limit)
        refuse(quoted(key) + QStringLiteral(" is at most %1 characters.").arg(limit));
    return text->trimmed();
}

// "example.com" parses as a valid relative address, but it has no scheme and is refused. Plain
// http passes as well as https.
void checkWebAddress(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https"))
        refuse(QStringLiteral("\"url\" must be a web address starting with https://."));
}

// More lenient than the other readers: a type that is missing or not text gives none, and one that
// is too long is cut to `maxType` instead of refused.
std::optional<QString> entryType(const JSONObject& entry)
{
    const auto found = entry.find(QStringLiteral("type"));
    if (found == entry.end() || !found->second.string())
        return std::nullopt;
    return PerceivedText::prefix(*found->second.string(), maxType);
}

// The entry's "value" trimmed, or none when it is missing or not text.
std::optional<QString> entryValue(const JSONObject& entry)
{
    const auto found = entry.find(QStringLiteral("value"));
    if (found == entry.end() || !found->second.string())
        return std::nullopt;
    return found->second.string()->trimmed();
}

// An empty list comes back as a given list without entries, which is not the same as none. `Entry`
// has to be named at the call, as it cannot be deduced from a plain function passed for `read`.
template <typename Entry>
std::optional<QList<Entry>> readList(
    const JSONObject& args, const QString& key, const std::function<Entry(const JSONObject&)>& read)
{
    const JSONValue* value = given(args, key);
    if (!value)
        return std::nullopt;
    const JSONArray* elements = value->array();
    if (!elements)
        refuse(quoted(key) + QStringLiteral(" must be a list."));
    if (qsizetype(elements->size()) > ContactInput::maxEach)
        refuse(quoted(key) + QStringLiteral(" holds at most %1 entries.").arg(ContactInput::maxEach));
    // All the elements are checked before the first is read, so the dereference below has an
    // object to work on. In a list of a bad e-mail entry followed by the number 5, it is the 5
    // that gets reported.
    for (const JSONValue& element : *elements) {
        if (!element.isObject())
            refuse(QStringLiteral("Each entry of ") + quoted(key) + QStringLiteral(" is an object."));
    }
    QList<Entry> entries;
    for (const JSONValue& element : *elements)
        entries.append(read(*element.object()));
    return entries;
}

ContactInput::Labeled readEmail(const JSONObject& entry)
{
    const auto value = entryValue(entry);
    if (!value || value->isEmpty() || PerceivedText::count(*value) > maxEmail || !ContactInput::isEmail(*value))
        refuse(QStringLiteral("Each entry of \"emails\" needs \"value\": an email address like ") + exampleAddress
            + QLatin1Char('.'));
    return { entryType(entry), *value };
}

// Walks code points rather than UTF-16 units, so numerals outside the basic plane count once each.
// Numerals of any script count, not just 0 to 9.
int numerals(QStringView text)
{
    int count = 0;
    for (const char32_t point : text.toUcs4()) {
        if (QChar::isNumber(point))
            ++count;
    }
    return count;
}

ContactInput::Labeled readPhone(const JSONObject& entry)
{
    const auto value = entryValue(entry);
    // Letters are allowed: "ext. 123" has its three numerals and passes, while "+1 2" has two and
    // is refused. The value is already trimmed, so only a line break inside it is caught here.
    if (!value || value->isEmpty() || PerceivedText::count(*value) > maxPhone || numerals(*value) < minPhoneDigits
        || value->contains(QLatin1Char('\n')))
        refuse(QStringLiteral("Each entry of \"phones\" needs \"value\": a phone number."));
    return { entryType(entry), *value };
}

// Unlike the other texts, this one is not trimmed, so line breaks and outer blanks of an address
// are kept. A value that is present but not text is refused.
std::optional<QString> postalText(const JSONObject& entry, const QString& key)
{
    const JSONValue* value = given(entry, key);
    if (!value)
        return std::nullopt;
    const QString* text = value->string();
    if (!text || PerceivedText::count(*text) > maxPostal)
        refuse(QStringLiteral("\"postal\" ") + quoted(key)
            + QStringLiteral(" is text of at most %1 characters.").arg(maxPostal));
    return *text;
}

ContactInput::Postal readPostal(const JSONObject& entry)
{
    ContactInput::Postal postal;
    postal.type = entryType(entry);
    postal.street = postalText(entry, QStringLiteral("street"));
    postal.city = postalText(entry, QStringLiteral("city"));
    postal.region = postalText(entry, QStringLiteral("region"));
    postal.postcode = postalText(entry, QStringLiteral("postcode"));
    postal.country = postalText(entry, QStringLiteral("country"));
    // An entry with only a type, or with nothing but empty texts, ends here.
    if (postal.isEmpty())
        refuse(
            QStringLiteral("Each \"postal\" entry needs at least one of street, city, region, postcode or country."));
    return postal;
}

std::optional<ContactDay> readBirthday(const JSONObject& args)
{
    const JSONValue* value = given(args, QStringLiteral("birthday"));
    if (!value)
        return std::nullopt;
    const QString* text = value->string();
    const auto day = text ? ContactInput::day(*text) : std::nullopt;
    // An empty text is refused too, so a birthday cannot be cleared the way a name can.
    if (!day)
        refuse(QStringLiteral("\"birthday\" is a day like 1990-04-21."));
    return day;
}

// A decimal whole number, with the leading "+" the platform's integer reader also takes (a "-"
// cannot reach here: the day is split at it).
std::optional<int> decimal(QStringView text)
{
    QStringView digits = text;
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, and just one sign was taken off, so "++4" gives none.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// The constructor reads these same keys, in another order; a key added to one belongs in the other
// too.
const QStringList ContactInput::fields { QStringLiteral("firstName"), QStringLiteral("lastName"),
    QStringLiteral("fullName"), QStringLiteral("organization"), QStringLiteral("title"), QStringLiteral("emails"),
    QStringLiteral("phones"), QStringLiteral("postal"), QStringLiteral("birthday"), QStringLiteral("url") };

bool ContactInput::Postal::isEmpty() const
{
    // `type` is left out, as a label alone is no address.
    for (const auto* part : { &street, &city, &region, &postcode, &country }) {
        if (part->has_value() && !(*part)->isEmpty())
            return false;
    }
    return true;
}

// The order of the reads decides which error is reported when several arguments are bad. A throw
// leaves no object behind.
ContactInput::ContactInput(const JSONObject& args)
{
    firstName = readText(args, QStringLiteral("firstName"), maxName);
    lastName = readText(args, QStringLiteral("lastName"), maxName);
    fullName = readText(args, QStringLiteral("fullName"), maxName);
    organization = readText(args, QStringLiteral("organization"), maxName);
    title = readText(args, QStringLiteral("title"), maxName);
    url = readText(args, QStringLiteral("url"), maxURL);
    // An empty address is a request to clear the field, so it skips the check it would fail.
    if (url && !url->isEmpty())
        checkWebAddress(*url);
    emails = readList<Labeled>(args, QStringLiteral("emails"), readEmail);
    phones = readList<Labeled>(args, QStringLiteral("phones"), readPhone);
    postal = readList<Postal>(args, QStringLiteral("postal"), readPostal);
    birthday = readBirthday(args);
}

bool ContactInput::hasIdentity() const
{
    // Title, address, birthday and url do not count. The constructor has trimmed the names, so a
    // blank one is empty by now.
    for (const auto* name : { &firstName, &lastName, &fullName, &organization }) {
        if (name->has_value() && !(*name)->isEmpty())
            return true;
    }
    return (phones && !phones->isEmpty()) || (emails && !emails->isEmpty());
}

bool ContactInput::isEmail(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() != 2 || parts[0].isEmpty())
        return false;
    const QString& domain = parts[1];
    if (!domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')))
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

std::optional<ContactDay> ContactInput::day(const QString& text)
{
    // Refuses "1990-4-21", which is 9 characters long.
    if (PerceivedText::count(text) != 10)
        return std::nullopt;
    const QStringList pieces = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    const auto year = decimal(pieces[0]), month = decimal(pieces[1]), day = decimal(pieces[2]);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31 || *year < 1)
        return std::nullopt;
    // A day that is not in its month (the 30th of February) is refused, not carried into the next.
    if (!QDate(*year, *month, *day).isValid())
        return std::nullopt;
    return ContactDay { *year, *month, *day };
}

JSONValue ContactInput::dayString(const std::optional<ContactDay>& day)
{
    if (!day)
        return jsonNull;
    // The form without a year cannot be read back by `day`, which wants ten characters and a year.
    if (!day->year)
        return QString::asprintf("--%02d-%02d", day->month, day->day);
    return QString::asprintf("%04d-%02d-%02d", *day->year, day->month, day->day);
}

} // namespace tandrel
