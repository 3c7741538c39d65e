/*
 * Maps the dotted name of a job kind to the service word a user knows, and puts that word in front
 * of an activity line. Names the table lacks still get a general word, so a line always has a
 * heading.
 */
#include "DeviceBridge/Wording/JobWords.h"

#include <QHash>
#include <QStringList>

namespace tandrel::JobWords {

namespace {

const QHash<QString, QString>& words()
{
    // Built on the first call and shared afterwards. Keys are matched exactly, including case.
    static const QHash<QString, QString> table {
        { "airdrop", "AirDrop" }, { "alarm", "Alarms" }, { "appletv", "Apple TV" }, { "apps", "Apps" },
        { "calendar", "Calendar" }, { "cloud", "Your AI agent" }, { "contacts", "Contacts" },
        { "drive", "iCloud Drive" }, { "files", "Files" }, { "health", "Health" }, { "home", "Apple Home" },
        { "keychain", "Passwords" }, { "messages", "Messages" }, { "music", "Music" }, { "notes", "Notes" },
        { "photos", "Photos" }, { "reminders", "Reminders" }, { "safari", "Safari" }, { "script", "Scripts" },
        { "shell", "Terminal" }, { "shortcut", "Shortcuts" }, { "system", "This Mac" }, { "tv", "TV" },
        { "ui", "Apps" }, { "wallet", "Wallet" },
    };
    return table;
}

} // namespace

QString area(const JobKind& kind)
{
    QStringList parts = kind.rawValue.split(u'.', Qt::SkipEmptyParts);
    // Only one leading platform part is dropped, so "mac.files.read" and "files.read" both give
    // "Files". A bare "mac" leaves no parts, which is why emptiness is tested again before the
    // lookup.
    if (!parts.isEmpty() && (parts.front() == u"mac" || parts.front() == u"ios"))
        parts.removeFirst();
    if (parts.isEmpty())
        return QStringLiteral("An action");
    return words().value(parts.front(), QStringLiteral("An action"));
}

QString line(const JobKind& kind, const QString& detail)
{
    return area(kind) + QStringLiteral(": ") + detail;
}

} // namespace tandrel::JobWords
