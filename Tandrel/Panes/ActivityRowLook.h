#pragma once

#include "Tandrel/Activity/ActivityLog.h"

#include <QString>

namespace tandrel {

// How a row of the activity log shows its kind: a symbol, a tone and a status word.
struct ActivityRowLook {
    QString symbol;
    QString tone;
    QString word;

    static ActivityRowLook of(ActivityLog::Kind kind);
    bool operator==(const ActivityRowLook&) const = default;
};

} // namespace tandrel
