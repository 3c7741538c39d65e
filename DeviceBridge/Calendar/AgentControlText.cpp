/*
 * Finds the job's kind in a table of functions, each of which joins fixed words with phrases drawn
 * from the arguments. A phrase whose argument is absent comes back empty, so the sentence still
 * reads whole without it. Alarm and alert arguments go through the same parsers that validate
 * them, and the ExecutorError of a refusal is caught here, so such a job still gets a plainer
 * sentence.
 */
#include "DeviceBridge/Calendar/AgentControlText.h"

#include "DeviceBridge/Alarms/AlarmSpec.h"
#include "DeviceBridge/Calendar/AlertSpec.h"
#include "DeviceBridge/Calendar/DateWords.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wording/ServiceText.h"
#include "Platform/WallTime.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace tandrel::AgentControlText {

namespace {

constexpr qsizetype quotedLimit = 80;
constexpr qsizetype calendarLimit = 60;
constexpr qsizetype alertsShown = 3;
// The length of a date like "2026-11-20", by which startWords tells a day alone from a date with a
// time.
constexpr qsizetype fullDateLength = 10;

bool isFuture(const Args& args)
{
    return args.string(QStringLiteral("span")) == QStringLiteral("future");
}

// A day alone names that day where the person is, not midnight in UTC, which west of UTC is the
// evening before; a start that says it is not all day keeps the strict reading.
QString startWords(const Args& args, const QTimeZone& zone)
{
    // A start that is missing or cannot be parsed adds nothing to the sentence.
    const auto text = args.string(QStringLiteral("start"));
    auto start = text ? Args::parseDate(*text) : std::nullopt;
    if (!start)
        return {};
    const auto allDay = args.boolean(QStringLiteral("all_day"));
    // all_day has three states, and an absent one also differs from false, so only an explicit
    // false skips this step. At six hours behind UTC, midnight UTC on 20 November is 18:00 on the
    // 19th; resolving the date in the zone keeps the 20th. If that gives no moment, the parsed
    // start stands.
    if (text->size() == fullDateLength && allDay != false)
        start = WallTime::resolve(start->date(), QTime(0, 0), zone).value_or(*start);
    // Only an explicit true drops the time form; an absent all_day still goes to shortForm.
    return QStringLiteral(" on ") + (allDay == true ? DateWords::day(*start, zone) : DateWords::shortForm(*start, zone));
}

using Sentence = std::function<QString(const Job&, const Args&, const QTimeZone&)>;

const QHash<JobKind, Sentence>& sentences()
{
    // Built once, on the first call, and shared by later ones. A kind added here gets a sentence;
    // one left out makes describe() return none.
    static const QHash<JobKind, Sentence> table {
        { JobKind::calendarCreate, [](const Job& job, const Args& args, const QTimeZone& zone) {
             const auto calendar = args.string(QStringLiteral("calendar"));
             return QStringLiteral("Add the event ") + quoted(QStringLiteral("title"), job.args) + startWords(args, zone)
                 + (calendar ? QStringLiteral(" to ") + PerceivedText::prefix(*calendar, calendarLimit) : QString())
                 + ServiceText::repeatPhrase(job.args) + alertsPhrase(job.args, zone);
         } },
        { JobKind::calendarUpdate, [](const Job& job, const Args& args, const QTimeZone& zone) {
             // The new title is named only when the arguments hold one, since an update may change
             // other things alone.
             return QStringLiteral("Change an event")
                 + (args.string(QStringLiteral("title")) ? QStringLiteral(" to ") + quoted(QStringLiteral("title"), job.args) : QString())
                 + (isFuture(args) ? QStringLiteral(" (this and later times)") : QString())
                 + ServiceText::repeatPhrase(job.args) + alertsPhrase(job.args, zone);
         } },
        { JobKind::calendarDelete, [](const Job&, const Args& args, const QTimeZone&) {
             return isFuture(args) ? QStringLiteral("Delete an event from this time on") : QStringLiteral("Delete an event");
         } },
        { JobKind::calendarCreateCalendar, [](const Job& job, const Args&, const QTimeZone&) {
             return QStringLiteral("Add the calendar ") + quoted(QStringLiteral("name"), job.args);
         } },
        { JobKind::calendarCalendars, [](const Job&, const Args&, const QTimeZone&) { return QStringLiteral("See your calendars"); } },
        { JobKind::calendarList, [](const Job&, const Args&, const QTimeZone&) { return QStringLiteral("See your calendar events"); } },
        { JobKind::alarmCreate, [](const Job& job, const Args&, const QTimeZone&) {
             // fromArgs throws on arguments it refuses. The short sentence stands in, so
             // describing a job does not fail where its arguments do.
             try {
                 return QStringLiteral("Set the alarm ") + AlarmSpec::fromArgs(job.args).words()
                     + QStringLiteral(". It rings through Silent mode and Focus.");
             } catch (const ExecutorError&) {
                 return QStringLiteral("Set an alarm");
             }
         } },
        { JobKind::alarmCancel, [](const Job&, const Args&, const QTimeZone&) { return QStringLiteral("Delete an alarm"); } },
        { JobKind::alarmList, [](const Job&, const Args&, const QTimeZone&) { return QStringLiteral("See the alarms Tandrel set"); } },
    };
    return table;
}

} // namespace

std::optional<QString> describe(const Job& job, const QTimeZone& zone)
{
    const auto sentence = sentences().constFind(job.kind);
    // Both calls return the same static table, which is what makes comparing these iterators
    // valid.
    if (sentence == sentences().constEnd())
        return std::nullopt;
    return (*sentence)(job, Args(job), zone);
}

QString quoted(const QString& key, const JSONObject& args)
{
    const auto text = Args(args).string(key);
    return text ? QStringLiteral("“") + PerceivedText::prefix(*text, quotedLimit) + QStringLiteral("”") : QString();
}

QString alertsPhrase(const JSONObject& args, const QTimeZone& zone)
{
    // Keeps two cases apart: none means the arguments say nothing of alerts and adds no words,
    // while an empty list means no alerts are wanted and is said aloud.
    std::optional<QList<AlertSpec>> alerts;
    try {
        const auto found = args.find(QStringLiteral("alerts"));
        alerts = AlertSpec::parseList(found == args.end() ? std::nullopt : std::optional(found->second));
    } catch (const ExecutorError&) {
        // A refused list is left out of the sentence and does not stop the rest of it.
        return {};
    }
    if (!alerts)
        return {};
    if (alerts->isEmpty())
        return QStringLiteral(", no alerts");
    QStringList words;
    for (qsizetype i = 0; i < alerts->size() && i < alertsShown; ++i)
        words << alerts->at(i).words(zone);
    QString phrase = QStringLiteral(", alert ") + words.join(QStringLiteral(", "));
    // Five alerts give three in words, then " and 2 more"; exactly three give no tail.
    if (alerts->size() > alertsShown)
        phrase += QStringLiteral(" and ") + QString::number(alerts->size() - alertsShown) + QStringLiteral(" more");
    return phrase;
}

} // namespace tandrel::AgentControlText
