/*
 * Reads one group of a desktop entry file into a key map and writes application entries. Escapes
 * are resolved in two stages: read() handles the string escapes and leaves the rest in place, then
 * list() or an Exec reader handles its own. execArgument() applies the same two layers in reverse
 * for writing.
 */
#include "Platform/DesktopEntry.h"

#include "Platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace tandrel {

namespace {

QString unescaped(const QString& raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has nothing to escape and is kept as it stands.
        if (c != u'\\' || i + 1 == raw.size()) {
            text += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': text += u' '; break;
        case 'n': text += u'\n'; break;
        case 't': text += u'\t'; break;
        case 'r': text += u'\r'; break;
        case '\\': text += u'\\'; break;
        default:
            // Left for the list or Exec reader, which gives "\;" and quoting escapes their meaning.
            text += c;
            text += next;
        }
    }
    return text;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& group)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false;
    const QString header = u'[' + group + u']';
    // An entry is small; a larger file is not read past this.
    const QList<QByteArray> lines = file.read(1024 * 1024).split('\n');
    for (const QByteArray& bytes : lines) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other header ends the group. If the header appears twice, the keys of both parts
            // are gathered.
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Covers a line without "=" (-1) and one with an empty key (0).
        if (!inGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key.contains(u'['))
            continue;
        // emplace() does not overwrite, so the first of two equal keys counts.
        entry.m_values.emplace(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    // A readable file without the group gives an entry with no keys, not nullopt.
    return entry;
}

std::optional<QString> DesktopEntry::value(const QString& key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

QStringList DesktopEntry::list(const QString& key) const
{
    QStringList items;
    const std::optional<QString> raw = value(key);
    if (!raw)
        return items;
    QString item;
    for (qsizetype i = 0; i < raw->size(); ++i) {
        const QChar c = raw->at(i);
        // Tested before the plain ";" so that an escaped one joins the item: "a\;b;c;" gives "a;b"
        // and "c".
        if (c == u'\\' && i + 1 < raw->size() && raw->at(i + 1) == u';') {
            item += u';';
            ++i;
        } else if (c == u';') {
            if (!item.trimmed().isEmpty())
                items << item.trimmed();
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.trimmed().isEmpty())
        items << item.trimmed();
    return items;
}

QString DesktopEntry::execArgument(const QString& argument)
{
    // A literal percent sign would read as a field code.
    QString text = argument;
    // The percent sign is not in the reserved set, so "50%" becomes 50%% without quotes.
    text.replace(u'%', QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs its quotes, or it would vanish between the blanks of the line.
    if (!text.isEmpty() && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return reserved.contains(c); }))
        return text;
    // The backslash has to go first; later it would double the ones put before the other
    // characters. For a"b this loop gives a\"b and the next step a\\"b, which read() and then the
    // Exec reader undo in turn.
    for (const QString& special : { QStringLiteral("\\"), QStringLiteral("\""), QStringLiteral("`"), QStringLiteral("$") })
        text.replace(special, u'\\' + special);
    // The entry's own string escaping doubles each backslash once more.
    text.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return u'"' + text + u'"';
}

void DesktopEntry::writeApplication(const QString& path, const QString& name, const QStringList& exec, const QStringList& lines)
{
    try {
        DurableFile::makeFolder(QFileInfo(path).path());
    } catch (const DurableFile::Error&) {
        throw std::runtime_error("the folder of the desktop entry could not be made");
    }
    // The name, arguments and lines go in as given, so any escaping has to be done by the caller.
    QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.join(u' ').toUtf8() + "\n";
    for (const QString& line : lines)
        text += line.toUtf8() + "\n";
    // Readable by all, as the desktop's other entries are.
    try {
        DurableFile::replace(path, text, 0644);
    } catch (const DurableFile::Error& error) {
        // Both DurableFile failures leave as std::runtime_error, so callers need no knowledge of
        // that class.
        throw std::runtime_error("the desktop entry could not be written: " + error.reason().toStdString());
    }
}

} // namespace tandrel
