#include "DeviceBridge/Files/FileSystemError.h"

#include <QFileInfo>

#include <cstring>

namespace tandrel {

static std::string describe(const QString& action, const QString& path, int errorNumber, const QString& outcome)
{
    const QString name = QFileInfo(path).fileName();
    QString text = QStringLiteral("%1 “%2”: %3.").arg(action, name, QString::fromLocal8Bit(std::strerror(errorNumber)));
    if (!outcome.isEmpty())
        text += u' ' + outcome;
    return text.toStdString();
}

FileSystemError::FileSystemError(const QString& action, const QString& path, int errorNumber, const QString& outcome)
    : std::runtime_error(describe(action, path, errorNumber, outcome))
    , m_action(action)
    , m_path(path)
    , m_errorNumber(errorNumber)
{
}

FileSystemError FileSystemError::followedBy(const QString& outcome) const
{
    return FileSystemError(m_action, m_path, m_errorNumber, outcome);
}

} // namespace tandrel
