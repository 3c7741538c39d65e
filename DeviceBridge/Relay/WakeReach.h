#pragma once

#include "DeviceBridge/Relay/NotificationCenter.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tandrel {

// The ways the service reaches the phone by push, and the identity of relay notifications.
namespace WakeReach {

inline const QString passive = QStringLiteral("push.passive");
inline const QString relay = QStringLiteral("push.relay");
inline const QString activity = QStringLiteral("push.activity");
inline const QString activityRun = QStringLiteral("push.activity.run");
inline const QString relayTitle = QStringLiteral("Tandrel Relay");
// The thread of every relay notification.
inline const QString relayThread = QStringLiteral("td-relay");

// The job a relay notification's body names: its "job", a text of 1 to 64 characters.
std::optional<QString> jobId(const QString& relayBody);

// Takes the delivered relay notifications away, all but `except`, in one request, and makes none when
// there is nothing to take. Never fails. The centre must outlive the call.
QCoro::Task<> clearRelayNotifications(NotificationCenter& centre, std::optional<QString> except = std::nullopt);

} // namespace WakeReach

} // namespace tandrel
