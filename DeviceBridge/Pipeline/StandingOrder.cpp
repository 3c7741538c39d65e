/*
 * Keeps the wire names of the standing order states in one static table, so the span handed out
 * stays valid.
 */
#include "DeviceBridge/Pipeline/StandingOrder.h"

namespace tandrel {

namespace {

constexpr WireName<StandingOrder::State> names[] = {
    { StandingOrder::State::active, u"active" },
    { StandingOrder::State::paused, u"paused" },
    { StandingOrder::State::off, u"off" },
};

} // namespace

std::span<const WireName<StandingOrder::State>> wireNames(StandingOrder::State)
{
    return names;
}

} // namespace tandrel
