/*
 * Words a Health job as one line for the person. describe picks a builder by the job's kind: reads
 * go through sendLine, which adds the date range and who asked, single additions through
 * sampleLine or workoutLine, and imports, documents and medication guides through sentences of
 * their own. The builders are lenient with arguments: a missing or mistyped field is left out,
 * replaced by general words or shown as "?", so that a badly formed job still gets a line. The
 * present moment and the date format come from the Context, not from the builders.
 */
#include "DeviceBridge/Health/HealthText.h"

#include "DeviceBridge/Health/Health.h"
#include "DeviceBridge/Health/HealthCatalog.h"
#include "DeviceBridge/Health/MedicationGuide.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wording/ActionText.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tandrel::HealthText {

namespace {

constexpr qsizetype requesterLimit = 60;
constexpr qsizetype sourceLimit = 100;
constexpr qsizetype shownTypes = 6;

// The pointer leads into the item itself, so it holds only as long as the item lives unchanged;
// null means the key is missing.
const JSONValue* field(const JSONObject& item, const char* key)
{
    const auto found = item.find(QString::fromLatin1(key));
    return found == item.end() ? nullptr : &found->second;
}

// A missing key and a value that isn't a number look the same to the caller.
std::optional<double> number(const JSONObject& item, const char* key)
{
    const JSONValue* value = field(item, key);
    return value ? value->doubleValue() : std::nullopt;
}

const QString* text(const JSONObject& item, const char* key)
{
    const JSONValue* value = field(item, key);
    return value ? value->string() : nullptr;
}

// Turns an identifier such as "trail_running" into "trail running". The copy is needed because
// replace changes the string in place.
QString words(const QString& identifier)
{
    return QString(identifier).replace(u'_', u' ');
}

// Rounded to hundredths, halves away from zero.
QString twoDecimals(double value)
{
    // 72.456 becomes 7245.6, then 7246, then "72.46"; trailing zeros don't appear, so 72.5 stays
    // "72.5".
    return JSCompatibleJSON::numberToString(std::round(value * 100) / 100);
}

// Written from the rounded double, never through an integer: a number beyond 64 bits has a text too.
QString whole(double value)
{
    return JSCompatibleJSON::numberToString(std::round(value));
}

// The question mark tells the person that a number is missing or unreadable instead of hiding it.
QString twoDecimalsOrUnknown(const JSONObject& item, const char* key)
{
    const auto value = number(item, key);
    return value ? twoDecimals(*value) : QStringLiteral("?");
}

// An item's own date carries a time of day; a date alone is not read here.
std::optional<QDateTime> itemDate(const JSONObject& item)
{
    const QString* start = text(item, "start");
    // The T is what separates "2024-05-01T08:00:00Z" from "2024-05-01"; without this test a bare
    // date could be shown with a time nobody gave.
    if (!start || !start->contains(u'T'))
        return std::nullopt;
    return Args::parseDate(*start);
}

std::optional<QString> dateRange(const std::vector<QDateTime>& dates, const LocaleDates& format)
{
    // With no dates, minmax_element returns the end iterator, which must not be dereferenced
    // below.
    if (dates.empty())
        return std::nullopt;
    const auto [earliest, latest] = std::minmax_element(dates.begin(), dates.end());
    const QString first = format.mediumDate(*earliest);
    const QString last = format.mediumDate(*latest);
    // The formatted texts are compared, not the moments, so 08:00 and 20:00 on one day show as a
    // single date rather than as a range from a day to itself.
    return first == last ? first : first + QStringLiteral(" to ") + last;
}

QString listWords(const QStringList& items)
{
    // value(0) gives an empty string for an empty list, where items[0] would be out of range.
    if (items.size() <= 1)
        return items.value(0);
    if (items.size() <= 5)
        return items.sliced(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
    // Five names are spelled out and the rest counted: seven items read "a, b, c, d, e and 2
    // more".
    return items.sliced(0, 4).join(QStringLiteral(", ")) + QStringLiteral(", ") + items[4] + QStringLiteral(" and ")
        + QString::number(items.size() - 5) + QStringLiteral(" more");
}

QString requester(const Args& args)
{
    // The name comes from the job, so it is cut to requesterLimit characters to keep the line
    // short. A missing and an empty name both fall back to the general words.
    const QString name = PerceivedText::prefix(args.string(Health::requesterArg).value_or(QString()), requesterLimit);
    return name.isEmpty() ? QStringLiteral("your AI agent") : name;
}

QString sendLine(const QString& what, const Args& args, bool withDates, const Context& context)
{
    QString line = QStringLiteral("Send ") + what;
    if (withDates) {
        const auto start = args.date(QStringLiteral("start"));
        auto end = args.date(QStringLiteral("end"));
        // A start without an end means a read up to now, so the line shows that whole span. An end
        // without a start stays a single date.
        if (!end && start)
            end = context.now;
        std::vector<QDateTime> dates;
        for (const auto& date : { start, end }) {
            if (date)
                dates.push_back(*date);
        }
        // The commas on both sides set the range off: "Send workouts, D1 to D2, to your AI agent".
        // Without dates neither comma appears.
        if (const auto range = dateRange(dates, context.dates))
            line += QStringLiteral(", ") + *range + u',';
    }
    return line + QStringLiteral(" to ") + requester(args);
}

QString sampleLine(const JSONObject& item, const Context& context)
{
    const QString* typeText = text(item, "type");
    const QString type = typeText ? *typeText : QStringLiteral("?");
    QString line;
    // Blood pressure carries two numbers under keys of their own, so it is handled before the
    // general "value" branch; its unit is fixed here and not read from the item.
    if (type == u"blood_pressure") {
        line = QStringLiteral("blood pressure ") + twoDecimalsOrUnknown(item, "systolic") + u'/'
            + twoDecimalsOrUnknown(item, "diastolic") + QStringLiteral(" mmHg");
    } else if (field(item, "value")) {
        // This branch asks only whether "value" is present, so one that isn't a number still
        // shows, as "?".
        line = HealthCatalog::title(type) + u' ' + twoDecimalsOrUnknown(item, "value");
        if (const QString* unit = text(item, "unit"))
            line += u' ' + *unit;
    } else {
        // Samples without a value are described by their category, if they have one, in
        // parentheses.
        line = HealthCatalog::title(type);
        if (const QString* category = text(item, "category"))
            line += QStringLiteral(" (") + words(*category) + u')';
    }
    if (const auto date = itemDate(item))
        line += QStringLiteral(", ") + context.dates.mediumDateTime(*date);
    return line;
}

QString workoutLine(const JSONObject& item, const Context& context)
{
    const QString* activity = text(item, "activity");
    // Only the opening words are certain; each later part is added when its field can be read. A
    // full item reads like "a trail running workout, 45 minutes, 7.25 km, 410 kcal", followed by
    // route and date.
    QStringList parts { activity ? QStringLiteral("a ") + words(*activity) + QStringLiteral(" workout")
                                 : QStringLiteral("a workout") };
    if (const auto minutes = number(item, "minutes"))
        parts.append(whole(*minutes) + QStringLiteral(" minutes"));
    if (const auto distance = number(item, "distance_km"))
        parts.append(twoDecimals(*distance) + QStringLiteral(" km"));
    if (const auto energy = number(item, "energy_kcal"))
        parts.append(whole(*energy) + QStringLiteral(" kcal"));
    const JSONValue* route = field(item, "route");
    // The person learns that a location track goes along and how many points it has; a missing,
    // empty or mistyped route adds nothing.
    if (route && route->array() && !route->array()->empty())
        parts.append(
            QStringLiteral("with its route (") + QString::number(route->array()->size()) + QStringLiteral(" points)"));
    if (const auto date = itemDate(item))
        parts.append(context.dates.mediumDateTime(*date));
    return parts.join(QStringLiteral(", "));
}

QString sourcePart(const Args& args)
{
    const auto source = args.string(QStringLiteral("source"));
    // The leading blank belongs to this part, so a sentence without a source has no double blank.
    return source ? QStringLiteral(" from “") + PerceivedText::prefix(*source, sourceLimit) + u'”' : QString();
}

JSONArray arrayArgument(const Args& args, const char* key)
{
    // A missing argument and one that isn't an array both count as an empty list, which lets
    // importSentence loop without further checks.
    const auto found = args.raw().find(QString::fromLatin1(key));
    if (found == args.raw().end() || !found->second.array())
        return {};
    return *found->second.array();
}

QString importSentence(const Args& args, const Context& context)
{
    const JSONArray entries = arrayArgument(args, "entries");
    const JSONArray workouts = arrayArgument(args, "workouts");

    // QMap keeps its keys sorted; the order among types with equal counts below rests on that.
    QMap<QString, int> counts;
    std::vector<QDateTime> dates;
    for (const JSONArray* items : { &entries, &workouts }) {
        for (const JSONValue& value : *items) {
            const JSONObject* item = value.object();
            // Values that aren't objects have neither type nor date to show, but they still count
            // in the total below.
            if (!item)
                continue;
            // Comparing the list's address tells the two lists apart: only entries are counted by
            // type, since workouts get one part of their own, while dates are gathered from both.
            if (const QString* type = text(*item, "type"); type && items == &entries)
                ++counts[*type];
            if (const auto date = itemDate(*item))
                dates.push_back(*date);
        }
    }
    // A map can't be reordered by its values, so the pairs are copied into a vector for sorting.
    std::vector<std::pair<QString, int>> types(counts.keyValueBegin(), counts.keyValueEnd());
    // Already in ascending order of type: a stable sort by count keeps it among equal counts.
    std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    QStringList parts;
    for (std::size_t i = 0; i < types.size() && i < std::size_t(shownTypes); ++i)
        parts.append(QString::number(types[i].second) + u' ' + HealthCatalog::title(types[i].first));
    // The remainder counts types, not items: with eight types, the six most frequent are named and
    // "2 more kinds" follows.
    if (types.size() > std::size_t(shownTypes))
        parts.append(QString::number(types.size() - shownTypes) + QStringLiteral(" more kinds"));
    if (!workouts.empty())
        parts.append(QString::number(workouts.size()) + QStringLiteral(" workout") + (workouts.size() == 1 ? "" : "s"));

    // The total is taken from the array sizes, so it also covers items without a readable type,
    // and may be larger than the sum of the counts listed.
    const std::size_t total = entries.size() + workouts.size();
    QString sentence = QStringLiteral("Import ") + QString::number(total) + QStringLiteral(" item")
        + (total == 1 ? "" : "s") + QStringLiteral(" into Apple Health") + sourcePart(args) + QStringLiteral(": ")
        + parts.join(QStringLiteral(", "));
    if (const auto range = dateRange(dates, context.dates))
        sentence += QStringLiteral(", ") + *range;
    return sentence + QStringLiteral(". Importing the same items again replaces them.");
}

QString documentSentence(const Args& args, const Context& context)
{
    std::vector<QDateTime> dates;
    // Unlike in sendLine, a start alone is not extended to now; it shows as one date.
    for (const char* key : { "start", "end" }) {
        if (const auto date = args.date(QString::fromLatin1(key)))
            dates.push_back(*date);
    }
    QString sentence
        = QStringLiteral("Save a clinical document (C-CDA)") + sourcePart(args) + QStringLiteral(" to Apple Health");
    if (const auto range = dateRange(dates, context.dates))
        sentence += QStringLiteral(", ") + *range;
    return sentence + QStringLiteral(". Apple checks it before saving.");
}

QString guideSentence(const Args& args, const Context& context)
{
    MedicationGuide guide;
    // read throws on arguments it refuses, but the job still needs a line, so this falls back to
    // words without any of the unchecked values.
    try {
        guide = MedicationGuide::read(args);
    } catch (const ExecutorError&) {
        return QStringLiteral("Show a medication to add in Apple Health");
    }
    QString sentence = QStringLiteral("Show ") + guide.name + QStringLiteral(" to add in Apple Health");
    // A guide without times, unless taken as needed, has no schedule, and then the parentheses are
    // left out too.
    if (const auto schedule = guide.schedule(context.dates.locale()))
        sentence += QStringLiteral(" (") + *schedule + u')';
    return sentence;
}

QString summaryWhat(const Args& args)
{
    QStringList titles;
    // Titles keep the order in which the types were asked for; listWords shortens a long list.
    for (const QString& type : args.strings(QStringLiteral("types")))
        titles.append(HealthCatalog::title(type));
    return QStringLiteral("totals and averages of ")
        + (titles.isEmpty() ? QStringLiteral("Apple Health data") : listWords(titles));
}

QString recordsWhat(const Args& args)
{
    QString what = QStringLiteral("Health Records from your providers");
    if (const auto type = args.string(QStringLiteral("type")))
        what += QStringLiteral(" (") + words(*type) + u')';
    return what;
}

} // namespace

Context Context::current()
{
    return { QDateTime::currentDateTimeUtc(), LocaleDates::system() };
}

QString describe(const Job& job, const Context& context)
{
    // The read kinds use the typed access of Args; the two create kinds pass job.args on directly,
    // because there the arguments themselves are the item that sampleLine and workoutLine read.
    const Args args(job);
    const JobKind& kind = job.kind;
    if (kind == JobKind::healthTypes)
        return QStringLiteral("List the kinds of Apple Health data");
    if (kind == JobKind::healthSummary)
        return sendLine(summaryWhat(args), args, true, context);
    if (kind == JobKind::healthSamples) {
        const auto type = args.string(QStringLiteral("type"));
        return sendLine(type ? HealthCatalog::title(*type) : QStringLiteral("entries"), args, true, context);
    }
    if (kind == JobKind::healthWorkouts)
        return sendLine(QStringLiteral("workouts"), args, true, context);
    if (kind == JobKind::healthRecords)
        return sendLine(recordsWhat(args), args, true, context);
    // Without dates: a profile has no time range, so a start or end among the arguments isn't
    // shown.
    if (kind == JobKind::healthProfile)
        return sendLine(
            QStringLiteral("your Health profile (date of birth, sex, blood type and the like)"), args, false, context);
    if (kind == JobKind::healthMedications)
        return sendLine(QStringLiteral("your medications and logged doses"), args, true, context);
    if (kind == JobKind::healthDocuments)
        return sendLine(QStringLiteral("clinical documents saved in Apple Health"), args, true, context);
    if (kind == JobKind::healthCreate)
        return QStringLiteral("Add to Apple Health: ") + sampleLine(job.args, context);
    if (kind == JobKind::healthWorkoutCreate)
        return QStringLiteral("Add to Apple Health: ") + workoutLine(job.args, context);
    if (kind == JobKind::healthImport)
        return importSentence(args, context);
    if (kind == JobKind::healthDocumentImport)
        return documentSentence(args, context);
    if (kind == JobKind::healthMedicationGuide)
        return guideSentence(args, context);
    // Kinds not handled above still get a line, from the general wording.
    return ActionText::generic(job);
}

} // namespace tandrel::HealthText
