/*
 * Finds the information file, parses it into a JSON object and answers questions about single keys
 * from that object. A failure while reading becomes a FileError whose sentence names the file. A
 * missing key is no failure: the accessors go through text() and turn it into a fallback or an
 * empty result.
 */
#include "DeviceBridge/Model/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace tandrel {

QString AppInfo::path()
{
    const QString named = qEnvironmentVariable("TANDREL_INFO");
    // A variable set to an empty text counts as unset, so the path falls back to the program's
    // folder.
    if (!named.isEmpty())
        return named;
    // applicationDirPath needs a QCoreApplication object, so one must exist before this line runs.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(fileName));
}

AppInfo AppInfo::read(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw FileError(QStringLiteral("There is no information file at %1. Set TANDREL_INFO to the information "
                                       "file of this build; the README shows its form.")
                            .arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("The information file %1 cannot be read: %2.").arg(path, file.errorString()));
    JSONValue info;
    try {
        info = JSONValue::parse(QByteArrayView(file.readAll()));
    } catch (const DecodingError& error) {
        QString reason = error.message();
        // The sentence below adds its own full stop, so one at the end of the reason is dropped
        // first.
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        throw FileError(QStringLiteral("The information file %1 is not JSON: %2.").arg(path, reason));
    }
    // The pointer looks into info, so the members are copied into the result before info goes out
    // of scope.
    const JSONObject* members = info.object();
    if (!members)
        throw FileError(QStringLiteral("The information file %1 holds no JSON object: its keys and values go "
                                       "between { and }, as the README shows.")
                            .arg(path));
    return AppInfo(*members);
}

std::optional<QString> AppInfo::text(const char* key) const
{
    const auto found = m_members.find(QString::fromLatin1(key));
    if (found == m_members.end())
        return std::nullopt;
    return found->second.stringValue();
}

// Folds a missing key and an empty text into one case, so callers test isEmpty() alone.
QString AppInfo::nonEmptyText(const char* key) const
{
    return text(key).value_or(QString());
}

QString AppInfo::displayName() const
{
    if (auto name = text("CFBundleDisplayName"))
        return *name;
    if (auto name = text("CFBundleName"))
        return *name;
    return QStringLiteral("App");
}

QString AppInfo::identifier() const
{
    return bundleIdentifier().value_or(QStringLiteral("mac"));
}

std::optional<QString> AppInfo::bundleIdentifier() const
{
    const QString identifier = nonEmptyText("CFBundleIdentifier");
    return identifier.isEmpty() ? std::nullopt : std::optional(identifier);
}

std::optional<QString> AppInfo::version() const
{
    const QString shortVersion = nonEmptyText("CFBundleShortVersionString");
    if (shortVersion.isEmpty())
        return std::nullopt;
    const QString build = nonEmptyText("CFBundleVersion");
    if (build.isEmpty())
        return shortVersion;
    return shortVersion + QStringLiteral(" (") + build + QLatin1Char(')');
}

std::optional<QUrl> AppInfo::appleHomeGetURL() const
{
    const auto address = text("TDAppleHomeGetURL");
    if (!address || address->isEmpty())
        return std::nullopt;
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

std::optional<QUrl> AppInfo::supportBaseURL() const
{
    const auto address = text("BridgeSupportURL");
    if (!address)
        return std::nullopt;
    QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Cuts after the last slash that is left: "/help/bridge/" was chopped to "/help/bridge" and
    // becomes "/help/". Without any slash lastIndexOf gives -1, the cut is empty and "/" takes its
    // place.
    path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace tandrel
