/*
 * Finds and reads the app's JSON information file, giving an empty object also for text that does
 * not parse or whose top level is not an object.
 */
#include "DeviceBridge/Cloud/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace tandrel {

QString AppInfo::path()
{
    const QString named = qEnvironmentVariable("TANDREL_INFO");
    // A variable that is set but empty counts as unset.
    if (!named.isEmpty())
        return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(fileName));
}

JSONObject AppInfo::current()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        const JSONValue info = JSONValue::parse(QByteArrayView(file.readAll()));
        if (const JSONObject* members = info.object())
            return *members;
    } catch (const DecodingError&) {
    }
    return {};
}

} // namespace tandrel
