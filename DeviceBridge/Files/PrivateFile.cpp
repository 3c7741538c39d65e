#include "DeviceBridge/Files/PrivateFile.h"

#include "DeviceBridge/Model/JSONValue.h"
#include "Platform/DurableFile.h"

#include <QFile>
#include <QtGlobal>

namespace tandrel::PrivateFile {

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

Error::Error(const QString& message, const QString& reason)
    : std::runtime_error(message.toStdString())
    , m_reason(reason)
{
}

QString setAsidePath(const QString& path)
{
    return path + QStringLiteral(".corrupt");
}

// Renamed, not copied: a file this process may not open cannot be copied, but it can be moved out
// of the way of the next write.
bool setAside(const QString& path, const QString& what, const QString& reason)
{
    const QString aside = setAsidePath(path);
    QFile::remove(aside);
    if (QFile::rename(path, aside)) {
        QFile::setPermissions(aside, ownerOnly);
        qWarning("Tandrel: %s %s could not be read (%s); it was set aside as %s.", qUtf8Printable(what),
            qUtf8Printable(path), qUtf8Printable(reason), qUtf8Printable(aside));
        return true;
    }
    qWarning("Tandrel: %s %s could not be read (%s), nor set aside.", qUtf8Printable(what), qUtf8Printable(path),
        qUtf8Printable(reason));
    return false;
}

void write(const QString& path, const QByteArray& content)
{
    try {
        DurableFile::replace(path, content, 0600);
    } catch (const DurableFile::Error& error) {
        throw Error(QString::fromUtf8(error.what()), error.reason());
    }
}

bool read(const QString& path, const QString& what, const std::function<void(QByteArrayView)>& decode)
{
    QFile file(path);
    if (!file.exists())
        return false;
    QString reason;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        const QByteArray content = file.readAll();
        file.close();
        try {
            decode(content);
            return true;
        } catch (const DecodingError& error) {
            reason = QString::fromUtf8(error.what());
        }
    }
    setAside(path, what, reason);
    throw Error(QStringLiteral("cannot read %1: %2").arg(path, reason), reason);
}

} // namespace tandrel::PrivateFile
