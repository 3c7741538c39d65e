/*
 * Pairs each platform with its wire text and hands the table out as a span over storage that is
 * never freed.
 */
#include "DeviceBridge/Model/DevicePlatform.h"

namespace tandrel {

namespace {

constexpr WireName<DevicePlatform> names[] {
    { DevicePlatform::ios, u"ios" },
    { DevicePlatform::ipados, u"ipados" },
    { DevicePlatform::macos, u"macos" },
    { DevicePlatform::unknown, u"unknown" },
};

} // namespace

std::span<const WireName<DevicePlatform>> wireNames(DevicePlatform)
{
    return names;
}

} // namespace tandrel
