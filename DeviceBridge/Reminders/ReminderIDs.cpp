/*
 * Lists the texts to look a reminder id up by, with the id as written first.
 */
#include "DeviceBridge/Reminders/ReminderIDs.h"

namespace tandrel::ReminderIDs {

QStringList candidates(const QString& id)
{
    qsizetype first = 0;
    qsizetype last = id.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(id[first]))
        ++first;
    // Stops at first, so an id of blanks alone gives one empty text.
    while (last > first && blank(id[last - 1]))
        --last;
    const QString trimmed = id.mid(first, last - first);
    const QString prefix = QStringLiteral("Reminder/");
    QStringList texts { trimmed };
    // "Reminder/AB" gives "Reminder/AB", "AB" and "ab"; "Reminder/ab" gives two texts, and the
    // bare prefix only itself.
    if (trimmed.startsWith(prefix) && trimmed.size() > prefix.size()) {
        const QString rest = trimmed.mid(prefix.size());
        for (const QString& text : { rest, rest.toLower() }) {
            if (!texts.contains(text))
                texts << text;
        }
    }
    return texts;
}

} // namespace tandrel::ReminderIDs
