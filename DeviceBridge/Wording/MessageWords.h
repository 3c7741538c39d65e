#pragma once

#include "DeviceBridge/Model/Args.h"

#include <QString>

#include <optional>

namespace tandrel {

// The wording of a Messages send, shared by the action lines and the Messages and AirDrop executors.
namespace MessageWords {

// "Send to <who><note>: <what is sent>". A given recipient is named whole in place of "to".
QString send(const Args& args, const std::optional<QString>& recipient = std::nullopt);
// What a send carries besides its text: an iCloud Drive file, a photo or a file on this Mac.
std::optional<QString> attachment(const Args& args);

} // namespace MessageWords

} // namespace tandrel
