#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace tandrel {

// The keys of one group of a desktop entry or a mimeapps.list, string escapes ("\s", "\n", "\t",
// "\r", "\\") resolved. Localised keys ("Name[de]") are not kept.
class DesktopEntry {
public:
    // None when the file cannot be read.
    static std::optional<DesktopEntry> read(const QString& path, const QString& group = QStringLiteral("Desktop Entry"));

    std::optional<QString> value(const QString& key) const;
    // A list value split at ";", empty pieces dropped.
    QStringList list(const QString& key) const;

    // An Exec argument as it stands when it needs no quoting, else quoted and escaped, so a reader
    // gives back exactly the text.
    static QString execArgument(const QString& argument);
    // Writes an application entry durably: its name, its Exec line (arguments already in Exec form)
    // and further "Key=value" lines. Throws when the folder or the file cannot be written.
    static void writeApplication(const QString& path, const QString& name, const QStringList& exec,
        const QStringList& lines = {});

private:
    std::map<QString, QString> m_values;
};

} // namespace tandrel
