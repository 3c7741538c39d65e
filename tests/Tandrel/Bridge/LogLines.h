#pragma once

#include "Tandrel/Activity/ActivityLog.h"

#include <QStringList>

namespace tandrel::test {

// The log's entries as "kind: text", newest first.
inline QStringList logLines(const ActivityLog& log)
{
    QStringList texts;
    for (const auto& entry : log.entries())
        texts << ActivityLog::toWire(entry.kind) + ": " + entry.text;
    return texts;
}

} // namespace tandrel::test
