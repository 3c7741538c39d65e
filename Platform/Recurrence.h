#pragma once

#include "Platform/EventStore.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace tandrel {

// The occurrences of a repeating event, at the first one's wall time in its zone on each day the
// rule names (across clock changes; in a gap, the time the clocks jump to). The first start is
// always the first occurrence and counts toward the rule's count.
namespace Recurrence {

// The occurrence starts before `stop`, earliest first.
QList<QDateTime> starts(
    const EventStore::Rule& rule, const QDateTime& first, const QTimeZone& zone, const QDateTime& stop);

} // namespace Recurrence

} // namespace tandrel
