#include "DeviceBridge/Siri/SiriCatalogLoader.h"

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Only the first TVs' apps are asked for, which keeps a load to eight read jobs.
constexpr int tvsAskedForApps = 4;
constexpr double readWaitSeconds = 10;

// The answer of a read job that the service ran to its end; nothing for any other outcome.
QCoro::Task<std::optional<RemoteJob>> read(DeviceAPI api, JobKind kind, JSONObject args = {})
{
    try {
        RemoteJob job = co_await api.request(std::move(kind), std::move(args), std::nullopt, false, readWaitSeconds, true);
        if (job.isDone())
            co_return job;
    } catch (const std::exception&) {
        // A step without an answer adds nothing.
    }
    co_return std::nullopt;
}

bool anyOffers(const std::vector<PairedDevice>& devices, const QString& capability)
{
    return std::any_of(devices.begin(), devices.end(), [&capability](const PairedDevice& device) {
        return device.capabilities && device.capabilities->contains(capability);
    });
}

// The names of the TVs to ask for apps: those not marked unpaired, of the first few that remain.
QStringList tvsToAsk(const std::optional<JSONValue>& tvs)
{
    JSONArray list = SiriCatalog::listIn(tvs, u"devices"_s);
    std::erase_if(list, [](const JSONValue& tv) {
        const JSONValue* paired = tv.find(u"paired"_s);
        return paired && paired->boolValue() == false;
    });
    QStringList names;
    for (qsizetype i = 0; i < qsizetype(list.size()) && i < tvsAskedForApps; ++i) {
        const JSONValue* name = list[i].find(u"name"_s);
        if (name && name->string())
            names.append(*name->string());
    }
    return names;
}

// Built outside the coroutine: GCC cannot keep a braced list in a coroutine's frame.
JSONObject appsArgs(const QString& tv)
{
    return JSONObject { { u"device"_s, tv } };
}

} // namespace

QCoro::Task<SiriCatalog> SiriCatalogLoader::load(double now) const
{
    const DeviceAPI api = this->api;
    SiriCatalog::Parts parts;
    try {
        parts.devices = co_await api.devices();
    } catch (const std::exception&) {
        co_return SiriCatalog::build(parts, now);
    }

    const std::optional<PairedDevice> self = parts.devices->thisDevice();
    if (!self || !self->isApprover())
        co_return SiriCatalog::build(parts, now);

    const std::vector<PairedDevice> others = parts.devices->others();
    if (anyOffers(others, u"speakers"_s)) {
        if (const auto answer = co_await read(api, JobKind::musicSpeakers)) {
            parts.speakers = answer->result;
            parts.speakersOn = answer->device;
        }
    }
    if (anyOffers(others, u"home"_s)) {
        if (const auto answer = co_await read(api, JobKind::homeList)) {
            parts.home = answer->result;
            parts.homeOn = answer->device;
        }
    }
    if (anyOffers(others, u"appletv"_s)) {
        if (const auto answer = co_await read(api, JobKind::appletvList)) {
            parts.tvs = answer->result;
            for (const QString& tv : tvsToAsk(parts.tvs)) {
                const auto apps = co_await read(api, JobKind::appletvApps, appsArgs(tv));
                if (apps && apps->result)
                    parts.tvApps.push_back({ tv, *apps->result });
            }
        }
    }
    if (anyOffers(others, u"mac.scripts"_s)) {
        if (const auto answer = co_await read(api, JobKind::macScriptList)) {
            parts.scripts = answer->result;
            parts.scriptsOn = answer->device;
        }
    }
    co_return SiriCatalog::build(parts, now);
}

} // namespace tandrel
