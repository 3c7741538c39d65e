/*
 * Picks a wording function by job kind from a table and lets it build the line from the job's
 * arguments. describe() looks the kind up in lines(), wraps the job in Args and calls the entry.
 * The helpers ahead of the table turn single arguments into phrases, and several return empty text
 * or a general noun when the argument is missing, so an entry can join its parts without checks.
 * The reminder entries that can carry a repeat end with repeatPhrase(), which works on the raw
 * JSON arguments, and the send entries take their wording from MessageWords.
 */
#include "DeviceBridge/Wording/ServiceText.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Model/ReminderRepeat.h"
#include "DeviceBridge/Wording/ActionText.h"
#include "DeviceBridge/Wording/MessageWords.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace tandrel {

namespace {

const QString openQuote = QStringLiteral("“");
const QString closeQuote = QStringLiteral("”");

// speakerLimit and keyLimit count list entries. The others are lengths of one text, as
// PerceivedText::prefix counts them.
constexpr qsizetype quotedLimit = 80;
constexpr qsizetype speakerLimit = 8;
constexpr qsizetype speakerNameLimit = 60;
constexpr qsizetype keyLimit = 12;
constexpr qsizetype linkLimit = 200;
constexpr qsizetype appLimit = 120;

QString inQuotes(const QString& text, qsizetype limit)
{
    return openQuote + PerceivedText::prefix(text, limit) + closeQuote;
}

// The argument in curly quotes, cut to 80 characters; empty when it is not a string.
QString quoted(const Args& args, const QString& key)
{
    const auto text = args.string(key);
    return text ? inQuotes(*text, quotedLimit) : QString();
}

// The phrase brings its own leading space, so callers append it directly and a missing device
// leaves no gap: “Den” gives "Apple TV “Den”", no device gives "Apple TV".
QString deviceSuffix(const Args& args)
{
    const auto device = args.string(QStringLiteral("device"));
    return device ? QLatin1Char(' ') + inQuotes(*device, quotedLimit) : QString();
}

QString photoCount(const Args& args)
{
    return QString::number(args.strings(QStringLiteral("ids")).size());
}

QString speakerList(const Args& args)
{
    QStringList names;
    const auto found = args.raw().find(QStringLiteral("speakers"));
    // "speakers" may be absent or hold something other than an array. Both lead to the general
    // wording at the end.
    if (found != args.raw().end() && found->second.array()) {
        for (const auto& speaker : *found->second.array()) {
            const JSONValue* name = speaker.find(QStringLiteral("name"));
            // The limit counts names taken, not entries looked at, so an entry without a name uses
            // up no place. Names past the eighth are dropped without a mark.
            if (name && name->string() && names.size() < speakerLimit)
                names << inQuotes(*name->string(), speakerNameLimit);
        }
    }
    return names.isEmpty() ? QStringLiteral("other speakers") : names.join(QStringLiteral(", "));
}

// A link is named ahead of an app when the arguments hold both.
QString appleTVTarget(const Args& args)
{
    if (const auto url = args.string(QStringLiteral("url")))
        return QStringLiteral("the link ") + PerceivedText::prefix(*url, linkLimit);
    if (const auto app = args.string(QStringLiteral("app")))
        return QStringLiteral("the app ") + inQuotes(*app, appLimit);
    return QStringLiteral("an app");
}

QString keyList(const Args& args)
{
    const QStringList keys = args.strings(QStringLiteral("keys"));
    QStringList shown;
    // Each key is copied before the replacement, because replace() edits its string in place and
    // the list is const. A key "volume_up" reads "volume up".
    for (qsizetype i = 0; i < keys.size() && i < keyLimit; ++i)
        shown << QString(keys[i]).replace(QLatin1Char('_'), QLatin1Char(' '));
    // With 14 keys the first 12 are listed and "…" follows the last of them directly. With exactly
    // 12 there is no mark.
    return shown.join(QStringLiteral(", ")) + (keys.size() > keyLimit ? QStringLiteral("…") : QString());
}

using Line = std::function<QString(const Job&, const Args&)>;

const QHash<JobKind, Line>& lines()
{
    // Built on the first call and kept from then on, so the iterators and references that
    // describe() takes from it stay valid. A kind added here leaves the generic wording and gets
    // its own.
    static const QHash<JobKind, Line> table {
        { JobKind::remindersCreate, [](const Job& job, const Args& args) {
             // The list name goes in whole and without quotes, unlike the title, which is quoted
             // and cut.
             const auto list = args.string(QStringLiteral("list"));
             return QStringLiteral("Add the reminder ") + quoted(args, QStringLiteral("title"))
                 + (list ? QStringLiteral(" to ") + *list : QString()) + ServiceText::repeatPhrase(job.args);
         } },
        { JobKind::remindersUpdate, [](const Job& job, const Args& args) {
             const auto title = args.string(QStringLiteral("title"));
             return QStringLiteral("Change a reminder")
                 + (title ? QStringLiteral(" to ") + inQuotes(*title, quotedLimit) : QString())
                 + ServiceText::repeatPhrase(job.args);
         } },
        { JobKind::remindersComplete, [](const Job&, const Args& args) {
             // Only an explicit false reads as "not done". A missing value compares unequal to
             // false, so it reads as "done".
             return args.boolean(QStringLiteral("complete")) == false ? QStringLiteral("Mark a reminder not done")
                                                                       : QStringLiteral("Mark a reminder done");
         } },
        { JobKind::remindersDelete, [](const Job&, const Args&) { return QStringLiteral("Delete a reminder"); } },
        { JobKind::notesCreate, [](const Job&, const Args& args) {
             // Without a title the line would end in the space after "note". The trimming below
             // removes it.
             QString line = QStringLiteral("Create the note ") + quoted(args, QStringLiteral("title"));
             // Blanks and tabs only, at both ends.
             qsizetype begin = 0;
             qsizetype end = line.size();
             while (begin < end && (line[begin] == u' ' || line[begin] == u'\t'))
                 ++begin;
             while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
                 --end;
             return line.mid(begin, end - begin);
         } },
        { JobKind::notesUpdate, [](const Job&, const Args& args) {
             const auto title = args.string(QStringLiteral("title"));
             return QStringLiteral("Replace the text of a note")
                 + (title ? QStringLiteral(" (") + inQuotes(*title, quotedLimit) + QStringLiteral(")") : QString());
         } },
        { JobKind::notesDelete, [](const Job&, const Args&) { return QStringLiteral("Delete a note"); } },
        { JobKind::driveWrite, [](const Job&, const Args& args) {
             // Just the exact mode "replace" is worded as replacing. A missing mode or any other
             // value reads as saving a new file.
             const bool replaces = args.string(QStringLiteral("mode")) == QStringLiteral("replace");
             return (replaces ? QStringLiteral("Replace the iCloud Drive file ") : QStringLiteral("Save a new iCloud Drive file "))
                 + quoted(args, QStringLiteral("path"));
         } },
        { JobKind::driveMkdir, [](const Job&, const Args& args) {
             return QStringLiteral("Create the iCloud Drive folder ") + quoted(args, QStringLiteral("path"));
         } },
        { JobKind::driveMove, [](const Job&, const Args& args) {
             return QStringLiteral("Move ") + quoted(args, QStringLiteral("from")) + QStringLiteral(" to ")
                 + quoted(args, QStringLiteral("to")) + QStringLiteral(" in iCloud Drive");
         } },
        { JobKind::driveTrash, [](const Job&, const Args& args) {
             return QStringLiteral("Delete ") + quoted(args, QStringLiteral("path"))
                 + QStringLiteral(" from iCloud Drive (to Recently Deleted)");
         } },
        { JobKind::photosSave, [](const Job&, const Args& args) {
             // The album name is quoted but not cut, so it can be longer than the names that pass
             // through quoted().
             const auto album = args.string(QStringLiteral("album"));
             return QStringLiteral("Save an image to Photos")
                 + (album ? QStringLiteral(" in ") + openQuote + *album + closeQuote : QString());
         } },
        { JobKind::photosAlbumCreate, [](const Job&, const Args& args) {
             return QStringLiteral("Create the album ") + quoted(args, QStringLiteral("name"));
         } },
        { JobKind::photosAlbumAdd, [](const Job&, const Args& args) {
             return QStringLiteral("Add ") + photoCount(args) + QStringLiteral(" photo(s) to ")
                 + quoted(args, QStringLiteral("album"));
         } },
        { JobKind::photosDelete, [](const Job&, const Args& args) {
             return QStringLiteral("Delete ") + photoCount(args) + QStringLiteral(" photo(s) (to Recently Deleted)");
         } },
        { JobKind::messagesSend, [](const Job&, const Args& args) { return MessageWords::send(args); } },
        { JobKind::musicSetSpeakers, [](const Job&, const Args& args) {
             // " too" needs an explicit true, as a missing value does not compare equal to true.
             return QStringLiteral("Play music on ") + speakerList(args)
                 + (args.boolean(QStringLiteral("keep_others")) == true ? QStringLiteral(" too") : QString());
         } },
        { JobKind::airdropSend, [](const Job&, const Args& args) {
             return QStringLiteral("AirDrop ") + MessageWords::attachment(args).value_or(QStringLiteral("a file"))
                 + QStringLiteral(". You pick the nearby device in the AirDrop window.");
         } },
        { JobKind::appletvPair, [](const Job&, const Args& args) {
             // The presence of "code" separates the second step of pairing from the first. The
             // code itself is not put into the line.
             if (args.string(QStringLiteral("code")))
                 return QStringLiteral("Finish pairing with the Apple TV") + deviceSuffix(args);
             return QStringLiteral("Start pairing with the Apple TV") + deviceSuffix(args) + QStringLiteral(" (it shows a code)");
         } },
        { JobKind::appletvOpen, [](const Job&, const Args& args) {
             return QStringLiteral("Open ") + appleTVTarget(args) + QStringLiteral(" on the Apple TV") + deviceSuffix(args);
         } },
        { JobKind::appletvKeys, [](const Job&, const Args& args) {
             return QStringLiteral("Press ") + keyList(args) + QStringLiteral(" on the Apple TV") + deviceSuffix(args);
         } },
        { JobKind::appletvStatus, [](const Job&, const Args& args) {
             return QStringLiteral("Check whether the Apple TV") + deviceSuffix(args) + QStringLiteral(" is on");
         } },
        { JobKind::appletvApps, [](const Job&, const Args& args) {
             return QStringLiteral("List the apps on the Apple TV") + deviceSuffix(args);
         } },
        { JobKind::appletvList, [](const Job&, const Args&) { return QStringLiteral("Look for Apple TVs on this network"); } },
    };
    return table;
}

// Returns references to strings that live as long as the program. Yearly leaves the switch for the
// final return, which also gives every path a result.
const QString& unitOf(ReminderRepeat::Frequency frequency)
{
    static const QString day = QStringLiteral("day"), week = QStringLiteral("week"), month = QStringLiteral("month"),
                         year = QStringLiteral("year");
    switch (frequency) {
    case ReminderRepeat::Frequency::daily:
        return day;
    case ReminderRepeat::Frequency::weekly:
        return week;
    case ReminderRepeat::Frequency::monthly:
        return month;
    case ReminderRepeat::Frequency::yearly:
        break;
    }
    return year;
}

} // namespace

QString ServiceText::describe(const Job& job)
{
    const auto line = lines().constFind(job.kind);
    // A kind without an entry is no error: it gets the generic line.
    if (line == lines().constEnd())
        return ActionText::generic(job);
    return (*line)(job, Args(job));
}

// There are three outcomes: empty text when "repeat" is absent or cannot be read as a rule, a note
// that repeating ends when the rule has no frequency, and otherwise the full phrase. Each
// non-empty one starts with a comma, so it can follow a finished line.
QString ServiceText::repeatPhrase(const JSONObject& args)
{
    const auto found = args.find(QStringLiteral("repeat"));
    if (found == args.end())
        return {};
    const auto rule = ReminderRepeat::from(found->second);
    if (!rule)
        return {};
    if (!rule->frequency)
        return QStringLiteral(", no longer repeating");

    // A weekly rule with interval 2, Monday and Wednesday as its days and a count of 10 gives: ",
    // repeating every 2 weeks on Monday, Wednesday, 10 times".
    QString phrase = QStringLiteral(", repeating every ");
    // An interval of 1 drops the number and the plural: "every week", not "every 1 weeks".
    if (rule->interval == 1)
        phrase += unitOf(*rule->frequency);
    else
        phrase += QString::number(rule->interval) + QLatin1Char(' ') + unitOf(*rule->frequency) + QLatin1Char('s');
    QStringList days;
    for (const int weekday : rule->weekdays) {
        // A number without a weekday name is skipped. If that leaves no days, the "on" part is
        // left out as well.
        if (const auto name = ReminderRepeat::nameOfWeekday(weekday))
            days << name->left(1).toUpper() + name->mid(1);
    }
    if (!days.isEmpty())
        phrase += QStringLiteral(" on ") + days.join(QStringLiteral(", "));
    if (rule->count)
        phrase += QStringLiteral(", ") + QString::number(*rule->count) + QStringLiteral(" times");
    return phrase;
}

} // namespace tandrel
