#include "DeviceBridge/Drive/FileSystemError.h"

#include <QFileInfo>

#include <cstring>

namespace tandrel {

static std::string describe(const QString& action, const QString& path, int errorNumber)
{
    const QString name = QFileInfo(path).fileName();
    const QString text = QStringLiteral("%1 “%2”: %3.").arg(action, name, QString::fromLocal8Bit(std::strerror(errorNumber)));
    return text.toStdString();
}

FileSystemError::FileSystemError(const QString& action, const QString& path, int errorNumber)
    : std::runtime_error(describe(action, path, errorNumber))
    , m_errorNumber(errorNumber)
{
}

} // namespace tandrel
