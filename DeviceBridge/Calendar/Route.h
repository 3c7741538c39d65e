#pragma once

#include <QString>

namespace tandrel {

// The device facility that did a job's work, as results carry it under "route".
namespace Route {

inline const QString eventKit = QStringLiteral("device_eventkit");
// Alarm results; no executor of the Mac app makes them.
inline const QString alarmKit = QStringLiteral("device_alarmkit");
inline const QString shortcuts = QStringLiteral("device_shortcuts");
inline const QString contacts = QStringLiteral("device_contacts");

} // namespace Route

} // namespace tandrel
