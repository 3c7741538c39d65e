/*
 * Pairs each autonomy level with its wire text; wireNames uses its unnamed argument only to select
 * the overload by type.
 */
#include "DeviceBridge/Pipeline/AutonomyLevel.h"

namespace tandrel {

namespace {

constexpr WireName<AutonomyLevel> names[] = {
    { AutonomyLevel::full, u"full" },
    { AutonomyLevel::sends, u"sends" },
    { AutonomyLevel::sensitive, u"sensitive" },
    { AutonomyLevel::all, u"all" },
};

} // namespace

std::span<const WireName<AutonomyLevel>> wireNames(AutonomyLevel)
{
    return names;
}

} // namespace tandrel
