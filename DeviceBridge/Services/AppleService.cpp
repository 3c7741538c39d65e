#include "DeviceBridge/Services/AppleService.h"

#include "DeviceBridge/Model/KindCatalog.h"

namespace tandrel {

namespace {

constexpr WireName<AppleService> serviceNames[] = {
    { AppleService::reminders, u"reminders" }, { AppleService::notes, u"notes" },
    { AppleService::drive, u"drive" }, { AppleService::photos, u"photos" }, { AppleService::music, u"music" },
    { AppleService::tv, u"tv" }, { AppleService::appletv, u"appletv" }, { AppleService::messages, u"messages" },
    { AppleService::airdrop, u"airdrop" }, { AppleService::calendar, u"calendar" },
    { AppleService::alarms, u"alarms" }, { AppleService::contacts, u"contacts" },
};

constexpr WireName<AppleService> serviceTitles[] = {
    { AppleService::reminders, u"Reminders" }, { AppleService::notes, u"Notes" },
    { AppleService::drive, u"iCloud Drive" }, { AppleService::photos, u"Photos" }, { AppleService::music, u"Music" },
    { AppleService::tv, u"TV app" }, { AppleService::appletv, u"Apple TV" }, { AppleService::messages, u"Messages" },
    { AppleService::airdrop, u"AirDrop" }, { AppleService::calendar, u"Calendar" },
    { AppleService::alarms, u"Alarms" }, { AppleService::contacts, u"Contacts" },
};

} // namespace

std::span<const WireName<AppleService>> wireNames(AppleService)
{
    return serviceNames;
}

namespace AppleServices {

QString title(AppleService service)
{
    for (const auto& name : serviceTitles) {
        if (name.value == service)
            return QString::fromUtf16(name.text);
    }
    return {};
}

QString switchKey(AppleService service)
{
    return QStringLiteral("settings.service.") + toWire(service);
}

const std::vector<AppleService>& macCases()
{
    static const std::vector<AppleService> services {
        AppleService::reminders, AppleService::calendar, AppleService::contacts, AppleService::notes,
        AppleService::drive, AppleService::photos, AppleService::music, AppleService::tv,
        AppleService::appletv, AppleService::messages, AppleService::airdrop,
    };
    return services;
}

const QSet<AppleService>& macMedia()
{
    static const QSet<AppleService> services { AppleService::music, AppleService::tv, AppleService::appletv };
    return services;
}

const std::vector<AppleService>& macSwitchCases()
{
    static const std::vector<AppleService> services = [] {
        std::vector<AppleService> own;
        for (const AppleService service : macCases()) {
            if (!macMedia().contains(service))
                own.push_back(service);
        }
        return own;
    }();
    return services;
}

const QSet<QString>& changes()
{
    static const QSet<QString> kinds = KindCatalog::texts(KindCatalog::changesData);
    return kinds;
}

bool changes(const JobKind& kind)
{
    return KindCatalog::has(kind, KindCatalog::changesData);
}

std::optional<AppleService> of(const JobKind& kind)
{
    const QString first = kind.rawValue.section(u'.', 0, 0);
    if (first == u"alarm")
        return AppleService::alarms;
    return fromWire<AppleService>(first);
}

} // namespace AppleServices

} // namespace tandrel
