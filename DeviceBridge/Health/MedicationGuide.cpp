/*
 * Checks the arguments of a medication an AI agent proposes and words it for the person and for
 * the agent's answer. read comes first: it refuses unknown keys and badly formed values, then
 * fills the guide, whose schedule, details and askedBy turn the checked fields into display text.
 * Refusals leave through refuse as an ExecutorError with invalidInput. The answer to the agent,
 * built by json and outcomeNote, depends on the outcome alone and not on the guide.
 */
#include "DeviceBridge/Health/MedicationGuide.h"

#include "DeviceBridge/Health/Health.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QSet>
#include <QTime>

namespace tandrel {

namespace {

constexpr WireName<MedicationGuide::Outcome> outcomeNames[] { { MedicationGuide::Outcome::openedHealth,
                                                                  u"opened_health" },
    { MedicationGuide::Outcome::closed, u"closed" }, { MedicationGuide::Outcome::shown, u"shown" } };

// The refusal in read spells this number out as 6, so the two must change together.
constexpr qsizetype maxTimes = 6;

// Since this never returns, callers may use a value right after its check without another branch.
[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::invalidInput);
}

QString quoted(const QString& key)
{
    return u'"' + key + u'"';
}

bool hasControlCharacter(const QString& text)
{
    // Line feeds and tabs lie below U+0020 and so count as control characters; an ordinary blank
    // doesn't.
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar < 0x20 || scalar == 0x7F)
            return true;
    }
    return false;
}

// A trimmed, non-empty text of at most `limit` characters without control characters; none when
// the key is missing. Anything else is refused.
std::optional<QString> textArgument(const Args& args, const QString& key, qsizetype limit)
{
    const auto found = args.raw().find(key);
    if (found == args.raw().end())
        return std::nullopt;
    const QString* text = found->second.string();
    // A value that isn't a string becomes empty text here and is refused by the same check as a
    // blank one. The length is measured after trimming, so surrounding blanks don't count towards
    // the limit.
    const QString trimmed = text ? text->trimmed() : QString();
    if (trimmed.isEmpty() || PerceivedText::count(trimmed) > limit || hasControlCharacter(trimmed))
        refuse(quoted(key) + QStringLiteral(" is text of at most ") + QString::number(limit)
            + QStringLiteral(" characters."));
    return trimmed;
}

// A decimal integer with an optional sign, as the guide's times are written.
std::optional<int> decimal(QStringView text)
{
    qsizetype at = 0;
    int sign = 1;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        sign = text[0] == u'-' ? -1 : 1;
        at = 1;
    }
    // Refuses an empty text or a lone sign. Nine digits at most keep the sum within an int:
    // 999999999 is below 2147483647.
    if (at == text.size() || text.size() - at > 9)
        return std::nullopt;
    int value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < u'0' || text[at] > u'9')
            return std::nullopt;
        value = value * 10 + (text[at].unicode() - u'0');
    }
    return sign * value;
}

bool isTimeOfDay(const QString& text)
{
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    // Both halves need two characters, so "08:45" passes and "8:45" doesn't.
    if (pieces.size() != 2 || pieces[0].size() != 2 || pieces[1].size() != 2)
        return false;
    const auto hour = decimal(pieces[0]);
    const auto minute = decimal(pieces[1]);
    // 24:00 and 18:60 have the right shape, so the ranges need a check of their own.
    return hour && minute && *hour >= 0 && *hour <= 23 && *minute >= 0 && *minute <= 59;
}

QString timeWords(const QString& time, const QLocale& locale)
{
    std::vector<int> numbers;
    for (const QString& piece : time.split(u':', Qt::SkipEmptyParts)) {
        if (const auto number = decimal(piece))
            numbers.push_back(*number);
    }
    // A default QTime is invalid, so a text that doesn't give two numbers in range is returned as
    // it was given instead of as a wrong time.
    const QTime clock = numbers.size() == 2 ? QTime(numbers[0], numbers[1]) : QTime();
    return clock.isValid() ? locale.toString(clock, QLocale::ShortFormat) : time;
}

// "a", "a and b", "a, b and c".
QString joined(const QStringList& items)
{
    if (items.size() <= 1)
        return items.value(0);
    return items.sliced(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace

// The parameter is unnamed because only its type matters: it selects this overload among those for
// other enums.
std::span<const WireName<MedicationGuide::Outcome>> wireNames(MedicationGuide::Outcome)
{
    return outcomeNames;
}

// read checks days against these names and takes their order from here, and schedule derives the
// shown words from them, so spelling and order both matter.
const QStringList MedicationGuide::weekdays { "monday", "tuesday", "wednesday", "thursday", "friday", "saturday",
    "sunday" };
const QString MedicationGuide::healthAppURL = QStringLiteral("x-apple-health://");
const QString MedicationGuide::noteCaption
    = QStringLiteral("From your AI agent, not from Apple Health or your doctor. Check it before you add it.");
const QStringList MedicationGuide::steps { "Open the Health app, tap Browse, then tap Medications.",
    "Tap Add a Medication. In the United States you can also tap the camera icon and scan the label.",
    "Search for the name, or tap Add and type it, then choose the form and strength.",
    "Tap Change under the schedule and set the days and time shown here, then tap Done.",
    "To be reminded again if you haven't logged a dose, go to Medications, Options, and turn on Dose Reminders." };

MedicationGuide MedicationGuide::read(const Args& args)
{
    static const QSet<QString> keys { "name", "strength", "form", "times", "days", "as_needed", "note",
        Health::requesterArg };
    // Unknown keys are refused before anything else is read, so that a key such as "dose" is
    // reported to the agent instead of being dropped unseen.
    for (const auto& [key, value] : args.raw()) {
        if (!keys.contains(key))
            refuse(quoted(key) + QStringLiteral(" isn't part of a medication to add."));
    }

    MedicationGuide guide;
    const auto name = textArgument(args, QStringLiteral("name"), 80);
    if (!name)
        refuse(QStringLiteral("\"name\" is required."));
    // The refusal above doesn't return, so name holds a value here.
    guide.name = *name;

    guide.times = args.strings(QStringLiteral("times"));
    // An empty list passes: times are optional, and schedule then gives none.
    if (guide.times.size() > maxTimes || !std::all_of(guide.times.begin(), guide.times.end(), isTimeOfDay))
        refuse(QStringLiteral("\"times\" are up to 6 times of day like 18:45."));

    const QStringList days = args.strings(QStringLiteral("days"));
    // A repeated day passes this check as long as the list has at most seven entries; the loop
    // further down drops the repeat.
    if (days.size() > weekdays.size()
        || !std::all_of(days.begin(), days.end(), [](const QString& day) { return weekdays.contains(day); }))
        refuse(QStringLiteral("\"days\" are weekdays, monday to sunday."));

    guide.asNeeded = args.boolean(QStringLiteral("as_needed")).value_or(false);
    // schedule answers "As needed" before it looks at times or days, so accepting both would hide
    // part of what was asked.
    if (guide.asNeeded && (!guide.times.isEmpty() || !days.isEmpty()))
        refuse(QStringLiteral("An as-needed medication has no times or days."));

    guide.strength = textArgument(args, QStringLiteral("strength"), 40);
    guide.form = textArgument(args, QStringLiteral("form"), 40);
    // Walking the week instead of the given list sorts the days and removes repeats: friday,
    // monday, friday becomes monday, friday.
    for (const QString& day : weekdays) {
        if (days.contains(day))
            guide.days.append(day);
    }
    guide.note = textArgument(args, QStringLiteral("note"), 200);
    try {
        guide.requestedBy = textArgument(args, Health::requesterArg, 80);
    } catch (const ExecutorError&) {
        // Who asked is only shown; a name that does not fit is left out rather than refused.
    }
    return guide;
}

std::optional<QString> MedicationGuide::schedule(const QLocale& locale) const
{
    // This must come first, because an as-needed guide has no times and would otherwise end up
    // with no schedule.
    if (asNeeded)
        return QStringLiteral("As needed");
    // Days without times give no schedule either, as the sentence is built around the times.
    if (times.isEmpty())
        return std::nullopt;
    QStringList clock;
    for (const QString& time : times)
        clock.append(timeWords(time, locale));
    // No days and all seven mean the same. Comparing sizes is enough because read stores each day
    // once.
    if (days.isEmpty() || days.size() == weekdays.size())
        return QStringLiteral("Every day at ") + joined(clock);
    QStringList dayWords;
    // "monday" becomes "Mondays": first letter raised, rest kept, an s added.
    for (const QString& day : days)
        dayWords.append(day.left(1).toUpper() + day.mid(1) + u's');
    return joined(dayWords) + QStringLiteral(" at ") + joined(clock);
}

QString MedicationGuide::askedBy() const
{
    return QStringLiteral("Asked by ") + requestedBy.value_or(QStringLiteral("your AI agent"));
}

std::optional<QString> MedicationGuide::details() const
{
    QStringList parts;
    // Strength goes before form, as in "10 mg tablet"; with only one given, no stray blank is
    // left.
    for (const auto& part : { strength, form }) {
        if (part)
            parts.append(*part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

QString MedicationGuide::outcomeNote(Outcome outcome)
{
    switch (outcome) {
    case Outcome::openedHealth:
        return QStringLiteral("The user saw the medication and opened the Health app to add it. Apple doesn't let "
                              "apps see whether they finished; health_list_medications shows it once they have and "
                              "have allowed it.");
    case Outcome::closed:
        return QStringLiteral("The user saw the medication and closed the screen without opening Health. They can "
                              "still add it in Health: Browse, Medications, Add a Medication.");
    // Leaves the switch for the return below, which also gives the function a result on the path
    // after the switch.
    case Outcome::shown:
        break;
    }
    return QStringLiteral("The screen is still showing on the iPhone. The user adds the medication in Health; "
                          "health_list_medications shows it once they have and have allowed it.");
}

JSONValue MedicationGuide::json(Outcome outcome)
{
    return JSONValue::object({ { "state", toWire(outcome) }, { "saved", false }, { "note", outcomeNote(outcome) } });
}

} // namespace tandrel
