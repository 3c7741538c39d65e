#include "Platform/DesktopEntry.h"

#include <QFile>

namespace tandrel {

namespace {

QString unescaped(const QString& raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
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
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key.contains(u'['))
            continue;
        entry.m_values.emplace(key, unescaped(line.mid(equals + 1).trimmed()));
    }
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

} // namespace tandrel
