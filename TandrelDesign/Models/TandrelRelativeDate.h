#pragma once

#include <QDateTime>
#include <QString>

// A moment said relative to now, the way a person reads it: "in 2 minutes", "in 1 hour",
// "3 days ago", or "now" within a second. The largest whole unit that fits is used.
namespace TandrelRelativeDate {

QString text(const QDateTime& moment, const QDateTime& now);

} // namespace TandrelRelativeDate
