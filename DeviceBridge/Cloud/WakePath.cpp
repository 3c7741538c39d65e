#include "DeviceBridge/Cloud/WakePath.h"

namespace tandrel {

namespace {

constexpr WireName<WakePath> names[] {
    { WakePath::passivePush, u"passive_push" },
    { WakePath::silentPush, u"silent_push" },
    { WakePath::visiblePush, u"visible_push" },
    { WakePath::intent, u"intent" },
    { WakePath::foreground, u"foreground" },
    { WakePath::liveActivity, u"live_activity" },
    { WakePath::liveActivityTap, u"live_activity_tap" },
};

} // namespace

std::span<const WireName<WakePath>> wireNames(WakePath)
{
    return names;
}

std::optional<WakePath> wakePathOf(const std::optional<QString>& pushType)
{
    if (!pushType)
        return std::nullopt;
    if (*pushType == u"wake")
        return WakePath::silentPush;
    if (*pushType == u"relay")
        return WakePath::passivePush;
    if (*pushType == u"run" || *pushType == u"open" || *pushType == u"approval")
        return WakePath::visiblePush;
    return std::nullopt;
}

} // namespace tandrel
