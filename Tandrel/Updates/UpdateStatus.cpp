/*
 * Builds the update statuses and words them for the person. Each factory starts from an idle
 * status and fills in its state and the one value that state needs, if it needs one; line() then
 * picks its sentence by the state. help() and plainMessage() are static and depend on their
 * arguments alone, so a failure's text is made before the status that carries it.
 */
#include "Tandrel/Updates/UpdateStatus.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

UpdateStatus UpdateStatus::upToDate(QDateTime at)
{
    UpdateStatus status;
    status.state = Case::upToDate;
    status.checkedAt = std::move(at);
    return status;
}

UpdateStatus UpdateStatus::found(QString version)
{
    UpdateStatus status;
    status.state = Case::found;
    status.version = std::move(version);
    return status;
}

UpdateStatus UpdateStatus::failed(QString text)
{
    // Fields the state doesn't use stay at their defaults, so two failures with the same text
    // compare equal.
    UpdateStatus status;
    status.state = Case::failed;
    status.text = std::move(text);
    return status;
}

UpdateStatus UpdateStatus::checking()
{
    UpdateStatus status;
    status.state = Case::checking;
    return status;
}

std::optional<QString> UpdateStatus::line(bool installsAutomatically) const
{
    switch (state) {
    case Case::upToDate:
        return u"You have the latest version."_s;
    case Case::checking:
        return u"Checking for a new version…"_s;
    case Case::found:
        return installsAutomatically ? u"Version "_s + version + u" is ready. It installs by itself when nothing is running."_s
                                     : u"Version "_s + version + u" is ready to install."_s;
    case Case::failed:
        return text;
    case Case::idle:
        break;
    }
    return std::nullopt;
}

QString UpdateStatus::help(bool hasUpdater, bool installsAutomatically, const std::optional<QString>& lastChecked)
{
    if (!hasUpdater)
        return u"This version doesn't update itself."_s;
    QString help = installsAutomatically ? u"New versions install by themselves when nothing is running."_s
                                         : u"New versions are offered here when they are ready."_s;
    // The date comes in as words: "yesterday" adds "Last checked yesterday." after the first
    // sentence.
    if (lastChecked)
        help += u" Last checked "_s + *lastChecked + u'.';
    return help;
}

QString UpdateStatus::plainMessage(qint64 code, bool fromUpdater)
{
    // A code counts only when the updater raised it: 2001 from beneath it gives the connection
    // sentence, not the download one.
    if (!fromUpdater)
        return u"Couldn't check for updates. Check your internet connection and try again."_s;
    switch (code) {
    case 1000:
    case 1002:
        return u"Couldn't read the update list. Try again later."_s;
    case 1003:
        return u"Move Tandrel to your Applications folder, then check again."_s;
    case 2001:
        return u"Couldn't download the new version. Try again later."_s;
    case 3001:
    case 3002:
        return u"The new version didn't pass its signature check, so it wasn't installed."_s;
    default:
        return u"Couldn't check for updates. Try again later."_s;
    }
}

} // namespace tandrel
