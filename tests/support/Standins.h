#pragma once

#include <QString>

namespace tandrel::test {

// The stand-in of an outside program in tests/standins. The folder comes from the build, not from
// this header's own path, which the compiler cache may have made relative to the build folder.
inline QString standinPath(const QString& program)
{
    return QStringLiteral(TANDREL_STANDINS_DIR "/") + program;
}

} // namespace tandrel::test
