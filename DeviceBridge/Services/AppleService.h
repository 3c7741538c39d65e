#pragma once

#include "DeviceBridge/Model/JobKind.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace tandrel {

// The Apple services the person switches on and off one by one, in declaration order.
enum class AppleService { reminders, notes, drive, photos, music, tv, appletv, messages, airdrop, calendar, alarms, contacts };

std::span<const WireName<AppleService>> wireNames(AppleService);

namespace AppleServices {

inline constexpr std::array allCases {
    AppleService::reminders, AppleService::notes, AppleService::drive, AppleService::photos,
    AppleService::music, AppleService::tv, AppleService::appletv, AppleService::messages,
    AppleService::airdrop, AppleService::calendar, AppleService::alarms, AppleService::contacts,
};

// The display name, as settings and the refusal sentences show it.
QString title(AppleService service);
// "settings.service." and the wire name: the key of the service's switch.
QString switchKey(AppleService service);

// The services the Mac works with; alarms is not offered there.
const std::vector<AppleService>& macCases();
// No switch of their own on the Mac: the app-control switch stands for them.
const QSet<AppleService>& macMedia();
const std::vector<AppleService>& macSwitchCases();

// The job kinds that change a service's data.
const QSet<QString>& changes();
bool changes(const JobKind& kind);

// The service of a kind, from its first part ("alarm" is the alarms service).
std::optional<AppleService> of(const JobKind& kind);

} // namespace AppleServices

} // namespace tandrel
