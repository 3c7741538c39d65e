#pragma once

#include <QString>

namespace tandrel {

namespace DurationWords {

// A positive count of minutes in the largest whole unit: "1 week", "3 days", "2 hours", "90 minutes".
QString minutes(qint64 count);

} // namespace DurationWords

} // namespace tandrel
