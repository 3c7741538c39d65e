/*
 * Names the apps whose Automation permission is shown and translates the numeric results of the
 * permission query into states.
 */
#include "MacKit/Actions/AutomationPermission.h"

namespace tandrel {

const std::vector<AutomationPermission::App>& AutomationPermission::apps()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<App> list {
        { AppleService::music, QStringLiteral("Music"), QStringLiteral("com.apple.Music") },
        { AppleService::notes, QStringLiteral("Notes"), QStringLiteral("com.apple.Notes") },
        { AppleService::tv, QStringLiteral("TV"), QStringLiteral("com.apple.TV") },
    };
    return list;
}

// -1743 is the number automationErrorMessage() also looks for. A result not listed becomes
// unknown, never denied.
AutomationPermission::State AutomationPermission::fromResult(std::int32_t result)
{
    switch (result) {
    case 0:
        return State::allowed;
    case -1743:
        return State::denied;
    case -1744:
        return State::notAsked;
    case -600:
        return State::appNotRunning;
    default:
        return State::unknown;
    }
}

AutomationPermission::State AutomationPermission::status(const QString&, bool)
{
    return State::unknown;
}

} // namespace tandrel
