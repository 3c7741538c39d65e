#include "DeviceBridge/Files/PrivateFile.h"

#include "DeviceBridge/Model/JSONValue.h"
#include "Platform/DurableFile.h"

#include <QFile>
#include <QtGlobal>

namespace tandrel::PrivateFile {

Error::Error(const QString& message, const QString& reason)
    : std::runtime_error(message.toStdString())
    , m_reason(reason)
{
}

QString setAsidePath(const QString& path)
{
    return DurableFile::setAsidePath(path);
}

bool setAside(const QString& path, const QString& what, const QString& reason)
{
    return DurableFile::setAside(path, what, reason);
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
