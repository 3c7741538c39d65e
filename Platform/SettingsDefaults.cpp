/*
 * Holds the settings as a map in memory and writes the whole INI file on each change. setValue()
 * and remove() meet in change(), which edits a copy of the map, has iniText() format it, writes
 * the file and then puts the copy in place. The lock is held through the write, so the file sees
 * changes in the same order as the map. The append functions have to match QSettings' INI reader,
 * which reads the file at the next start.
 */
#include "Platform/SettingsDefaults.h"

#include "Platform/DurableFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStringEncoder>

namespace tandrel {

namespace {

// A one-element array, so that scalars have a JSON text of their own.
QString encode(const QVariant& value)
{
    // The value true becomes [true] and the text true becomes ["true"], so the type can be told
    // from the stored text.
    const QJsonArray wrapper { QJsonValue::fromVariant(value) };
    return QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
}

// The stored [5] gives the number 5. A hand-written 5 is no JSON array, so it goes on as the text
// it was read as. A missing key arrives as an invalid value and stays one.
QVariant decode(const QVariant& stored)
{
    if (!stored.isValid())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!document.isArray() || document.array().size() != 1)
        return Defaults::normalized(stored); // written by hand or by another program: take it as it reads
    return Defaults::normalized(document.array().first().toVariant());
}

QMap<QString, QVariant> readFile(const QString& file)
{
    const QSettings settings(file, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

const char hexDigits[] = "0123456789ABCDEF";

// Keys as QSettings' INI reader unescapes them: letters, digits and "_-." as they are, a "/" inside
// a section as "\", every other character as %XX or %UXXXX.
void appendKey(const QString& key, QByteArray& out)
{
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_'
            || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xff) {
            // A space becomes %20 and ü, U+00FC, becomes %FC.
            out += '%';
            out += hexDigits[ch / 16];
            out += hexDigits[ch % 16];
        } else {
            // Four digits from the top down: € is U+20AC and becomes %U20AC. A character beyond
            // U+FFFF goes out as its two surrogates.
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexDigits[(ch >> shift) & 0xf];
        }
    }
}

// A text value as QSettings' INI reader unescapes it: quoted when it holds ";", "," or "=" or starts
// or ends with a space, with C escapes for quotes, backslashes and control characters, UTF-8 for the
// rest. A text that starts with "@" gets one more, as QSettings marks its own typed values with one.
void appendText(QString text, QByteArray& out)
{
    if (text.startsWith(u'@'))
        text.prepend(u'@');
    // The buffer already holds the key and perhaps earlier list items, so quoting looks from here
    // on.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    // Set after a numeric escape, which a following hex digit would extend on reading. U+0001
    // followed by "a" is therefore written \x1\x61.
    bool escapeNextIfHex = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar c : text) {
        const char16_t ch = c.unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        const bool hex = (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
        if (escapeNextIfHex && hex) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        case u'\0':
            out += "\\0";
            escapeNextIfHex = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1f) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHex = true;
            } else {
                // The encoder keeps state between calls, so the two halves of a surrogate pair,
                // which arrive one at a time, still come out as one character.
                out += QByteArray(toUtf8(QStringView(&c, 1)));
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendValue(const QVariant& value, QByteArray& out)
{
    if (value.typeId() == QMetaType::QStringList) {
        // A list QSettings read from a hand-written "a, b" goes back the same way.
        const QStringList items = value.toStringList();
        // Nothing after the "=" would read back as an empty text, not as a list.
        if (items.isEmpty())
            out += "@Invalid()";
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendText(items[i], out);
        }
    } else if (value.typeId() == QMetaType::QString) {
        appendText(value.toString(), out);
    } else {
        appendText(encode(Defaults::normalized(value)), out);
    }
}

} // namespace

// QSettings derives the file from the organisation and application names, so both must be set
// before this runs.
SettingsDefaults::SettingsDefaults()
    : SettingsDefaults(QSettings().fileName())
{
}

SettingsDefaults::SettingsDefaults(const QString& iniFile)
    : m_file(iniFile)
    , m_values(readFile(iniFile))
{
}

QVariant SettingsDefaults::value(const QString& key) const
{
    std::lock_guard guard(m_lock);
    return decode(m_values.value(key));
}

void SettingsDefaults::setValue(const QString& key, const QVariant& value)
{
    // A value that normalizes to an invalid one removes the key.
    const QVariant stored = normalized(value);
    change(key, stored.isValid() ? QVariant(encode(stored)) : QVariant());
}

void SettingsDefaults::remove(const QString& key)
{
    change(key, QVariant());
}

QString SettingsDefaults::fileName() const
{
    std::lock_guard guard(m_lock);
    return m_file;
}

void SettingsDefaults::change(const QString& key, const QVariant& stored)
{
    std::lock_guard guard(m_lock);
    QMap<QString, QVariant> values = m_values;
    if (stored.isValid())
        values.insert(key, stored);
    else
        values.remove(key);
    try {
        DurableFile::makeFolder(QFileInfo(m_file).path());
        DurableFile::replace(m_file, iniText(values));
    } catch (const DurableFile::Error& error) {
        qWarning("Tandrel: the settings could not be saved (%s); the change to %s holds until Tandrel quits.", error.what(),
            qUtf8Printable(key));
    }
    // Reached after a failed write too. As each change writes the whole map, the next one that
    // succeeds also saves what failed before.
    m_values = std::move(values);
}

QByteArray SettingsDefaults::iniText(const QMap<QString, QVariant>& values)
{
    QMap<QString, QMap<QString, QVariant>> sections;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Only the first slash splits: "a/b/c" becomes key "b/c" in section "a", written b\c, and
        // a key without a slash goes under the empty section name.
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray text;
    for (auto section = sections.begin(); section != sections.end(); ++section) {
        if (!text.isEmpty())
            text += '\n';
        QByteArray name;
        appendKey(section.key(), name);
        // [General] is where QSettings puts keys without a section, so a section truly called
        // general, in any case, needs the % form to stay apart.
        if (name.isEmpty())
            text += "[General]\n";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            text += "[%General]\n";
        else
            text += '[' + name + "]\n";
        for (auto entry = section->begin(); entry != section->end(); ++entry) {
            appendKey(entry.key(), text);
            text += '=';
            appendValue(entry.value(), text);
            text += '\n';
        }
    }
    return text;
}

} // namespace tandrel
