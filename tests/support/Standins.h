#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace tandrel::test {

// The stand-in of an outside program in tests/standins. The folder comes from the build, not from
// this header's own path, which the compiler cache may have made relative to the build folder.
inline QString standinPath(const QString& program)
{
    return QStringLiteral(TANDREL_STANDINS_DIR "/") + program;
}

// Copies the stand-ins, and the failure helper they read from beside themselves, into the folder,
// where they keep their state; gives the program table's overrides that name the copies. Empty when
// a copy failed.
inline std::map<QString, std::optional<QString>> copyStandins(const QString& folder, const QStringList& programs)
{
    std::map<QString, std::optional<QString>> paths;
    for (const QString& name : programs + QStringList { QStringLiteral("fail-on-request.sh") }) {
        const QString copy = folder + u'/' + name;
        if (!QFile::exists(copy) && !QFile::copy(standinPath(name), copy))
            return {};
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (programs.contains(name))
            paths[name] = copy;
    }
    return paths;
}

} // namespace tandrel::test
