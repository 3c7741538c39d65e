/*
 * Gives sending messages a label of its own and answers none for every other kind.
 */
#include "DeviceBridge/Wording/AllowWording.h"

namespace tandrel::AllowWording {

std::optional<QString> label(const JobKind& kind)
{
    if (kind == JobKind::messagesSend)
        return QStringLiteral("Allow replies in this conversation for the next hour");
    return std::nullopt;
}

} // namespace tandrel::AllowWording
