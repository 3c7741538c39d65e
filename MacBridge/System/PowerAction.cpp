/*
 * Pairs each PowerAction with its word in job arguments and results; the parameter of wireNames
 * picks the table by type, its value unused.
 */
#include "MacBridge/System/PowerAction.h"

namespace tandrel {

namespace {

constexpr WireName<PowerAction> names[] {
    { PowerAction::sleep, u"sleep" },
    { PowerAction::sleepDisplay, u"sleep_display" },
    { PowerAction::lockScreen, u"lock_screen" },
};

} // namespace

std::span<const WireName<PowerAction>> wireNames(PowerAction)
{
    return names;
}

} // namespace tandrel
