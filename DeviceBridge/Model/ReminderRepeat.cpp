/*
 * Builds a ReminderRepeat from a loosely written JSON object. from() settles the frequency first,
 * because it decides which lists are read at all, then passes each value to a helper that drops or
 * clamps what it cannot use. Only a value that is not an object, or a missing or unknown
 * frequency, gives no rule.
 */
#include "DeviceBridge/Model/ReminderRepeat.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/WholeNumber.h"

#include <algorithm>
#include <array>

namespace tandrel {

namespace {

// The lookup in fromWire is exact, so from() lower-cases the word before searching these texts.
constexpr WireName<ReminderRepeat::Frequency> frequencyNames[] = {
    { ReminderRepeat::Frequency::daily, u"daily" },
    { ReminderRepeat::Frequency::weekly, u"weekly" },
    { ReminderRepeat::Frequency::monthly, u"monthly" },
    { ReminderRepeat::Frequency::yearly, u"yearly" },
};

// Index + 1 is the weekday number.
constexpr std::array<const char16_t*, 7> weekdayNames {
    u"sunday", u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday",
};

constexpr int maxInterval = 365;
// 24 × 3600 − 1: added to midnight, it reaches 23:59:59 of a 24-hour day.
constexpr qint64 endOfDaySeconds = 86399;

// A missing or non-numeric interval gives 1. Otherwise 2.9 gives 2, 0.5 and -4 give 1, and 1000
// gives 365.
int intervalOf(const JSONValue* value)
{
    const auto number = value ? value->doubleValue() : std::nullopt;
    if (!number)
        return 1;
    const auto whole = WholeNumber::truncated(*number);
    if (!whole) // too large in magnitude: clamps like any other number of that sign
        return *number > 0 ? maxInterval : 1;
    return int(std::clamp<qint64>(*whole, 1, maxInterval));
}

// The whole numbers of an array within [-limit, limit] (zero excluded) or [1, limit], sorted, unique.
QList<int> numbersOf(const JSONValue* value, int limit, bool bothSigns)
{
    QList<int> numbers;
    const JSONArray* elements = value ? value->array() : nullptr;
    if (!elements)
        return numbers;
    for (const auto& element : *elements) {
        const auto number = element.doubleValue();
        const auto whole = number ? WholeNumber::exact(*number) : std::nullopt;
        // With limit 31 and both signs, [31, -1, 31, 0, 32, 15.5] ends as [-1, 31]: fractions and
        // out-of-range numbers are dropped, not rounded or clamped.
        if (!whole || *whole == 0 || *whole > limit || *whole < (bothSigns ? -limit : 1))
            continue;
        numbers.append(int(*whole));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Matches full English names in any letter case and skips other elements: ["Monday", "sunday",
// "mon"] gives [1, 2].
QList<int> weekdaysOf(const JSONValue* value)
{
    QList<int> numbers;
    const JSONArray* elements = value ? value->array() : nullptr;
    if (!elements)
        return numbers;
    for (const auto& element : *elements) {
        const QString* name = element.string();
        if (!name)
            continue;
        const QString lower = name->toLower();
        const auto found = std::find_if(weekdayNames.begin(), weekdayNames.end(),
            [&](const char16_t* known) { return lower == QStringView(known); });
        if (found != weekdayNames.end())
            numbers.append(int(found - weekdayNames.begin()) + 1);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::optional<QDateTime> untilOf(const JSONValue* value)
{
    const QString* text = value ? value->string() : nullptr;
    if (!text)
        return std::nullopt;
    // The length of ten is what marks a bare date such as "2030-05-01"; a longer text keeps the
    // time it was parsed with.
    auto moment = Args::parseDate(*text);
    // A bare date ends with its last second.
    if (moment && text->size() == 10)
        moment = moment->addSecs(endOfDaySeconds);
    return moment;
}

std::optional<qint64> countOf(const JSONValue* value)
{
    const auto number = value ? value->doubleValue() : std::nullopt;
    const auto whole = number ? WholeNumber::truncated(*number) : std::nullopt;
    // Unlike the interval, a count below 1 is dropped rather than raised: 0.9 truncates to 0 and
    // gives none.
    if (!whole || *whole < 1)
        return std::nullopt;
    return whole;
}

} // namespace

std::span<const WireName<ReminderRepeat::Frequency>> wireNames(ReminderRepeat::Frequency)
{
    return frequencyNames;
}

std::optional<ReminderRepeat> ReminderRepeat::from(const JSONValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto at = [&](const char* key) { return value.find(QString::fromLatin1(key)); };
    const QString* frequencyText = at("frequency") ? at("frequency")->string() : nullptr;
    if (!frequencyText)
        return std::nullopt;

    // For "none" the frequency stays empty and the lists stay empty too, but the interval and the
    // end are still read.
    ReminderRepeat rule;
    const QString word = frequencyText->toLower();
    if (word != QLatin1String("none")) {
        rule.frequency = fromWire<Frequency>(word);
        if (!rule.frequency)
            return std::nullopt;
    }
    rule.interval = intervalOf(at("interval"));

    const bool monthlyOrYearly = rule.frequency == Frequency::monthly || rule.frequency == Frequency::yearly;
    if (monthlyOrYearly) {
        rule.monthDays = numbersOf(at("month_days"), 31, true);
        rule.positions = numbersOf(at("positions"), 366, true);
    }
    if (rule.frequency == Frequency::yearly)
        rule.months = numbersOf(at("months"), 12, false);
    // Must follow the reading of positions: a monthly or yearly rule takes weekdays only when at
    // least one usable position was found.
    if (rule.frequency == Frequency::weekly || (monthlyOrYearly && !rule.positions.isEmpty()))
        rule.weekdays = weekdaysOf(at("days"));

    rule.until = untilOf(at("until"));
    // The end date wins over the count. An "until" that cannot be parsed counts as absent, so the
    // count is then used.
    if (!rule.until)
        rule.count = countOf(at("count"));
    return rule;
}

std::optional<QString> ReminderRepeat::nameOfWeekday(qint64 number)
{
    // Checked before the subtraction and the cast to size_t, where 0 would wrap to a huge index.
    if (number < 1 || number > qint64(weekdayNames.size()))
        return std::nullopt;
    return QString::fromUtf16(weekdayNames[size_t(number - 1)]);
}

} // namespace tandrel
