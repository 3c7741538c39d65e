#include "MacBridge/AppleTV/BonjourAppleTVNetwork.h"

#include "DeviceBridge/Async/Worker.h"
#include "MacBridge/AppleTV/AppleTVTransport.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>

namespace tandrel {

namespace {

std::chrono::milliseconds millisecondsOf(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(qint64(std::min(seconds, 86400.0) * 1000));
}

} // namespace

const QString BonjourAppleTVNetwork::service = QStringLiteral("_companion-link._tcp");

BonjourAppleTVNetwork::BonjourAppleTVNetwork(std::shared_ptr<LocalServices> services, double startTimeout)
    : m_services(std::move(services))
    , m_startTimeout(startTimeout)
{
}

QList<AppleTVDevice> BonjourAppleTVNetwork::devicesFrom(const QList<LocalService>& results)
{
    std::map<QString, AppleTVDevice> byName;
    for (const LocalService& result : results) {
        const QString model = result.txt.value(QStringLiteral("rpMd"));
        if (!model.startsWith(QLatin1String("AppleTV")))
            continue;
        const QString id = result.txt.value(QStringLiteral("rpMRtID"), result.name);
        byName[result.name] = AppleTVDevice { result.name, id, model, std::nullopt, std::nullopt };
    }
    QList<AppleTVDevice> devices;
    for (const auto& [name, device] : byName)
        devices.append(device);
    QCollator collator { QLocale() };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(devices.begin(), devices.end(),
        [&collator](const AppleTVDevice& a, const AppleTVDevice& b) { return collator.compare(a.name, b.name) < 0; });
    return devices;
}

QCoro::Task<QList<AppleTVDevice>> BonjourAppleTVNetwork::discover(double seconds, CancellationToken token)
{
    auto stop = std::make_shared<std::stop_source>();
    const auto cancelId = token.onCancel([stop] { stop->request_stop(); });
    // The browse blocks for its whole wait, so it takes a thread of its own, not a shared worker.
    auto browsing = Async::onOwnThread([services = m_services, wait = millisecondsOf(seconds), stop] {
        return services->browse(service, wait, stop->get_token());
    });
    const QList<LocalService> results = co_await std::move(browsing);
    token.removeCallback(cancelId);
    co_return devicesFrom(results);
}

QCoro::Task<std::shared_ptr<CompanionTransport>> BonjourAppleTVNetwork::connect(AppleTVDevice device)
{
    AppleTVTransport::Locate locate;
    if (device.host && device.port && *device.port > 0) {
        locate = [address = LocalServiceAddress { *device.host, *device.port }](std::stop_token) { return address; };
    } else {
        const LocalService target { device.name, service, QStringLiteral("local"), {} };
        locate = [services = m_services, target, wait = millisecondsOf(m_startTimeout)](std::stop_token stop) {
            return services->resolve(target, wait, stop);
        };
    }
    auto transport = std::make_shared<AppleTVTransport>();
    QCoro::Task<void> starting = transport->start(std::move(locate), m_startTimeout);
    co_await std::move(starting);
    co_return transport;
}

} // namespace tandrel
