#pragma once

#include "DeviceBridge/Calendar/AlertSpec.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/ReminderRepeat.h"
#include "Platform/EventStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tandrel {

// The fields events and reminders share (link, alerts, repeat rule, dates): read from a job's
// arguments onto a store item the caller saves, and read back into the JSON the arguments take, so
// an item read can be sent back unchanged.
namespace EventKitFields {

// The "url" argument: none when absent (the link stays); else the new link, none to clear it (null
// or ""). Anything but an http or https link of at most 2000 characters is an ExecutorError.
std::optional<std::optional<QString>> url(const JSONObject& args);

// Replaces every alarm of the item by the alerts.
void setAlerts(const QList<AlertSpec>& alerts, EventStore::CalendarItem& item);
JSONValue alertsJSON(const EventStore::CalendarItem& item);

// Writes the "repeat" argument onto the item and gives whether it repeats afterwards; without one
// (or null) nothing changes. A rule for an item without its anchor time is refused before any rule
// is removed.
bool applyRepeat(const JSONObject& args, EventStore::CalendarItem& item, bool hasAnchor, const QString& anchorName);
// The first rule, or null.
JSONValue repeatJSON(const EventStore::CalendarItem& item);
EventStore::Rule rule(const ReminderRepeat& repeat, EventStore::Frequency frequency);

// Year, month and day for a whole day, else down to the second with the zone (the device's when
// none is given).
EventStore::DateComponents components(const QDateTime& moment, bool allDay, const std::optional<QTimeZone>& zone);
// "2026-11-20" for a day alone, the moment in UTC for a time, null without one.
JSONValue dateJSON(const std::optional<EventStore::DateComponents>& components);
// The moment components name, in their zone or the device's; none when they name no moment.
std::optional<QDateTime> moment(const EventStore::DateComponents& components);

} // namespace EventKitFields

} // namespace tandrel
