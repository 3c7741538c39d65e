/*
 * Finds the desktop application registered for a URL's scheme and starts it with the URL. open()
 * asks applicationFor() for an entry id, entryPath() turns the id into the file that counts, and
 * command() makes the arguments from its Exec line. When no application is found, xdg-open gets
 * the URL instead. Folder order matters throughout, since earlier folders take precedence.
 */
#include "Platform/DesktopUrlOpener.h"

#include "Platform/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// The arguments of an Exec line: blanks separate them; inside double quotes a backslash keeps the
// next of ", `, $ and \ literal. None for an unclosed quote.
std::optional<QStringList> split(const QString& exec)
{
    QStringList arguments;
    QString current;
    // Kept apart from `current` so that a quoted empty argument survives: app "" x gives three
    // arguments, the second one empty.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                // Closing the quote does not end the argument; a"b c"d is the single argument ab
                // cd.
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == u'"')
                quoted = true;
            else
                current += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    return arguments;
}

// One argument with its field codes expanded; none when it held only codes that are dropped.
std::optional<QString> expanded(const QString& argument, const QString& url)
{
    QString text;
    // Tells an argument emptied by dropped codes from one that was empty to begin with. "%i" alone
    // gives none, "--x%i" gives "--x", and an empty argument stays.
    bool dropped = false;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        if (c != u'%' || i + 1 == argument.size()) {
            text += c;
            continue;
        }
        const QChar code = argument.at(++i);
        // Undoes the doubling done by DesktopEntry::execArgument().
        if (code == u'%')
            text += u'%';
        else if (QStringView(u"uUfF").contains(code))
            text += url;
        else
            dropped = true;
    }
    if (dropped && text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

DesktopUrlOpener::DesktopUrlOpener()
    : DesktopUrlOpener(QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
          QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
{
}

DesktopUrlOpener::DesktopUrlOpener(QStringList configFolders, QStringList dataFolders)
    : m_configFolders(std::move(configFolders))
    , m_dataFolders(std::move(dataFolders))
{
}

// The line is split before the URL goes in, so blanks or quotes in the URL cannot make further
// arguments. The result is empty for an unclosed quote or a blank line, and lacks the URL if the
// line has no code for it.
QStringList DesktopUrlOpener::command(const QString& exec, const QString& url)
{
    QStringList command;
    const std::optional<QStringList> arguments = split(exec);
    if (!arguments)
        return command;
    for (const QString& argument : *arguments) {
        if (const auto text = expanded(argument, url))
            command << *text;
    }
    return command;
}

QString DesktopUrlOpener::entryPath(const QString& id) const
{
    // The id becomes part of a path, so one that could lead out of the applications folder is
    // refused.
    if (id.contains(u'/') || id == u".."_s)
        return {};
    for (const QString& folder : m_dataFolders) {
        const QString path = folder + u"/applications/"_s + id;
        if (!QFileInfo(path).isFile())
            continue;
        // A hidden entry counts as deleted.
        const auto entry = DesktopEntry::read(path);
        // An entry without a "Hidden" key compares unequal to "true" and is accepted.
        if (entry && entry->value(u"Hidden"_s) != u"true"_s)
            return path;
        // The search stops at the first folder that has the file. Going on would bring back an
        // application that an earlier folder hides.
        return {};
    }
    return {};
}

std::optional<QString> DesktopUrlOpener::applicationFor(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty())
        return std::nullopt;
    // For a mailto URL this is "x-scheme-handler/mailto".
    const QString type = u"x-scheme-handler/"_s + scheme;

    // Config folders go ahead of data folders, so their defaults are tried first.
    QStringList lists;
    for (const QString& folder : m_configFolders)
        lists << folder + u"/mimeapps.list"_s;
    for (const QString& folder : m_dataFolders)
        lists << folder + u"/applications/mimeapps.list"_s;
    for (const QString& list : lists) {
        const auto defaults = DesktopEntry::read(list, u"Default Applications"_s);
        if (!defaults)
            continue;
        for (const QString& id : defaults->list(type)) {
            // A default whose entry is absent or hidden is passed over in favour of the next id or
            // list.
            if (!entryPath(id).isEmpty())
                return id;
        }
    }

    for (const QString& folder : m_dataFolders) {
        const QDir applications(folder + u"/applications"_s);
        // Without a usable default, any entry declaring the type will do; sorting by name keeps
        // the choice the same from run to run.
        for (const QString& id : applications.entryList({ u"*.desktop"_s }, QDir::Files, QDir::Name)) {
            // The entry that counts for an id is the first folder's, which may not be this one.
            const QString path = entryPath(id);
            // With the same id in two folders, entryPath() gives the first folder's file both
            // times, so the second copy is skipped. A hidden id gives an empty path and is skipped
            // too.
            if (path != applications.filePath(id))
                continue;
            const auto entry = DesktopEntry::read(path);
            if (entry && entry->list(u"MimeType"_s).contains(type))
                return id;
        }
    }
    return std::nullopt;
}

bool DesktopUrlOpener::open(const QUrl& url, Mode)
{
    const QString text = url.toString();
    if (const auto id = applicationFor(url)) {
        const auto entry = DesktopEntry::read(entryPath(*id));
        const QStringList command = entry ? DesktopUrlOpener::command(entry->value(u"Exec"_s).value_or(QString()), text)
                                          : QStringList();
        // An application that was chosen but has no usable command ends in failure; xdg-open is
        // not tried then.
        if (command.isEmpty())
            return false;
        // The arguments go to the program directly, with no shell to interpret them. True means
        // that the process started, not that it could show the URL.
        return QProcess::startDetached(command.first(), command.mid(1));
    }
    const QString xdgOpen = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (xdgOpen.isEmpty())
        return false;
    return QProcess::startDetached(xdgOpen, { text });
}

} // namespace tandrel
