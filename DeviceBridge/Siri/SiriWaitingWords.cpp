/*
 * Picks the title of a waiting job by its kind, from the most specific rule to the most general.
 * Three kinds get wording built from their arguments, the self-describing kinds return the
 * caller's text unchanged, and the rest are named by the service their kind belongs to. The
 * caller's text therefore reaches the result only for the self-describing kinds, and arguments
 * quoted in a title are cut to a fixed length.
 */
#include "DeviceBridge/Siri/SiriWaitingWords.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// The service noun of a kind's first part, the text before its first ".".
QString serviceNoun(const JobKind& kind)
{
    // The lookup is exact, which is why both "alarms" and "alarm" are listed; a first part with no
    // entry gives an empty noun.
    static const QHash<QString, QString> nouns {
        { u"notes"_s, u"Notes"_s },         { u"reminders"_s, u"Reminders"_s }, { u"calendar"_s, u"Calendar"_s },
        { u"contacts"_s, u"Contacts"_s },   { u"drive"_s, u"iCloud Drive"_s },  { u"photos"_s, u"Photos"_s },
        { u"mail"_s, u"Mail"_s },           { u"messages"_s, u"Messages"_s },   { u"airdrop"_s, u"AirDrop"_s },
        { u"keychain"_s, u"Passwords"_s },  { u"wallet"_s, u"Wallet"_s },       { u"health"_s, u"Health"_s },
        { u"mac"_s, u"Mac"_s },             { u"findmy"_s, u"Find My"_s },      { u"ios"_s, u"Safari"_s },
        { u"music"_s, u"Music"_s },         { u"shortcut"_s, u"Shortcuts"_s },  { u"tv"_s, u"TV app"_s },
        { u"alarms"_s, u"Alarms"_s },       { u"alarm"_s, u"Alarms"_s },
    };
    const QStringList pieces = kind.rawValue.split(u'.', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : nouns.value(pieces.first());
}

bool describesItself(const JobKind& kind)
{
    // The prefixes take in whole families; a "mac." kind outside "mac.apps" falls through to the
    // noun "Mac".
    const QString& raw = kind.rawValue;
    return raw.startsWith(u"home."_s) || raw.startsWith(u"appletv."_s) || raw.startsWith(u"mac.apps"_s)
        || kind == JobKind::musicControl || kind == JobKind::musicSetSpeakers || kind == JobKind::tvControl;
}

} // namespace

QString SiriWaitingWords::title(const Job& job, const QString& text)
{
    const Args args(job);
    if (job.kind == JobKind::messagesSend) {
        if (const auto to = args.string(u"to"_s))
            return u"Send a message to "_s + PerceivedText::prefix(*to, 120);
        return u"Send a message in a conversation"_s;
    }
    if (job.kind == JobKind::cloudApprove) {
        // Underscores become blanks, so "create_event" reads "A cloud action: create event"; a
        // missing tool gives the bare title.
        const QString tool = PerceivedText::prefix(args.string(u"tool"_s).value_or(QString()).replace(u'_', u' '), 60);
        return tool.isEmpty() ? u"A cloud action"_s : u"A cloud action: "_s + tool;
    }
    if (job.kind == JobKind::shortcutRun) {
        const QString name = PerceivedText::prefix(args.string(u"name"_s).value_or(QString()), 80);
        return name.isEmpty() ? u"Run a shortcut"_s : u"Run the shortcut \u201C"_s + name + u'\u201D';
    }
    if (describesItself(job.kind))
        return text;

    const QString noun = serviceNoun(job.kind);
    if (noun.isEmpty())
        return u"An action waiting for you"_s;
    const QChar first = noun.front();
    // The small i is for "iCloud Drive", the one noun that starts in lower case: "An iCloud Drive
    // action", but "A Mac action".
    const bool vowel = QStringView(u"AEIOU").contains(first) || first == u'i';
    return (vowel ? u"An "_s : u"A "_s) + noun + u" action"_s;
}

} // namespace tandrel
