#pragma once

#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Wording/LocaleDates.h"

#include <QDateTime>
#include <QString>

namespace tandrel {

// The one line that shows a Health job to the person, in the approval question and the activity log.
namespace HealthText {

// What the line depends on besides the job: the moment (a read from a start date runs to now) and
// how dates are written.
struct Context {
    QDateTime now;
    LocaleDates dates;

    // This moment, in the device's locale and time zone.
    static Context current();
};

QString describe(const Job& job, const Context& context = Context::current());

} // namespace HealthText

} // namespace tandrel
