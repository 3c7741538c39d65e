/*
 * Answers which absolute path to run for a program name, or none when it counts as missing. The
 * constructor layers its table: known names start out missing, a few get defaults, and overrides
 * go on last. fromEnvironment() picks between plain defaults and fromFile(), which turns a JSON
 * object into those overrides.
 */
#include "Platform/Programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace tandrel {

Programs::Error::Error(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

const std::map<QString, QString>& Programs::macPaths()
{
    static const std::map<QString, QString> paths {
        { QStringLiteral("networksetup"), QStringLiteral("/usr/sbin/networksetup") },
        { QStringLiteral("open"), QStringLiteral("/usr/bin/open") },
        { QStringLiteral("osascript"), QStringLiteral("/usr/bin/osascript") },
        { QStringLiteral("pmset"), QStringLiteral("/usr/bin/pmset") },
        { QStringLiteral("shortcuts"), QStringLiteral("/usr/bin/shortcuts") },
        { QStringLiteral("sips"), QStringLiteral("/usr/bin/sips") },
        { QStringLiteral("sqlite3"), QStringLiteral("/usr/bin/sqlite3") },
        { QStringLiteral("zsh"), QStringLiteral("/bin/zsh") },
    };
    return paths;
}

// applicationDirPath() needs an application object, so before one exists the converter counts as
// absent. A file that is there but not executable does too.
std::optional<QString> Programs::ownConverter()
{
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QFileInfo converter(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tandrel-sips")));
    return converter.isExecutable() ? std::optional(converter.filePath()) : std::nullopt;
}

Programs::Programs(std::map<QString, std::optional<QString>> overrides)
{
    for (const auto& [name, path] : macPaths())
        m_paths[name] = std::nullopt;
    m_paths[QStringLiteral("sqlite3")] = macPaths().at(QStringLiteral("sqlite3"));
    m_paths[QStringLiteral("zsh")] = macPaths().at(QStringLiteral("zsh"));
    if (const std::optional<QString> converter = ownConverter())
        m_paths[QStringLiteral("sips")] = converter;
    // Last, so that an override wins over the defaults, the converter included: a null for "sips"
    // makes it missing. A name outside macPaths() is simply added.
    for (auto& [name, path] : overrides)
        m_paths[name] = std::move(path);
}

// One bad entry refuses the whole table, so a mistyped path is reported instead of quietly leaving
// a default in force. A relative path is refused and null is accepted.
Programs Programs::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The program table “%1” could not be read: %2.").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw Error(QStringLiteral("The program table “%1” is not a JSON object.").arg(path));

    std::map<QString, std::optional<QString>> overrides;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isNull()) {
            overrides[it.key()] = std::nullopt;
        } else if (it.value().isString() && QDir::isAbsolutePath(it.value().toString())) {
            overrides[it.key()] = it.value().toString();
        } else {
            throw Error(QStringLiteral("The program table “%1” gives “%2” no absolute path.").arg(path, it.key()));
        }
    }
    return Programs(std::move(overrides));
}

Programs Programs::fromEnvironment()
{
    // A variable set to an empty string counts as not set.
    const QString path = qEnvironmentVariable(overridesVariable);
    return path.isEmpty() ? Programs() : fromFile(path);
}

std::optional<QString> Programs::path(const QString& name) const
{
    const auto it = m_paths.find(name);
    // An unknown name and a known but missing program give the same answer.
    return it == m_paths.end() ? std::nullopt : it->second;
}

} // namespace tandrel
