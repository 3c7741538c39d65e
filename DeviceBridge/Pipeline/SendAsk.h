#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace tandrel {

struct AutonomyCatalog;

// The send channels that can be made to ask first.
enum class SendAsk { messages, email };

inline constexpr std::array allSendAsks { SendAsk::messages, SendAsk::email };

std::span<const WireName<SendAsk>> wireNames(SendAsk);

QString title(SendAsk channel);
QString detail(SendAsk channel);
// The channel's action ids, in order.
QStringList actionIds(SendAsk channel);
// The channel's action ids that the catalog allows, in the channel's order.
QStringList actions(SendAsk channel, const AutonomyCatalog& catalog);

} // namespace tandrel
