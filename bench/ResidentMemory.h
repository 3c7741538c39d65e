#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tandrel::bench {

// A figure of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes; -1 when it cannot be read.
inline qint64 statusBytes(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Starts the peak resident figure ("VmHWM:") again from the present one.
inline bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace tandrel::bench
