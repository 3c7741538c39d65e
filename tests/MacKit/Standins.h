#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace tandrel::test {

// The stand-in of an outside program in tests/standins, found beside this header's source.
inline QString standinPath(const QString& program)
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../standins/") + program);
}

} // namespace tandrel::test
