#pragma once

#include "MacBridge/AppleTV/AppleTVNetwork.h"
#include "Platform/LocalServices.h"

#include <QString>

#include <memory>

namespace tandrel {

// Apple TVs as the local network announces them: Companion services whose TXT record names an
// Apple TV model, reached over TCP.
class BonjourAppleTVNetwork : public AppleTVNetwork {
public:
    static const QString service; // "_companion-link._tcp"

    // startTimeout: seconds a connection may take to start, resolving included.
    explicit BonjourAppleTVNetwork(std::shared_ptr<LocalServices> services, double startTimeout = 8);

    // The Apple TVs among the results, one per service name, sorted by name ignoring case.
    static QList<AppleTVDevice> devicesFrom(const QList<LocalService>& results);

    QCoro::Task<QList<AppleTVDevice>> discover(double seconds, CancellationToken token = {}) override;
    QCoro::Task<std::shared_ptr<CompanionTransport>> connect(AppleTVDevice device) override;

private:
    std::shared_ptr<LocalServices> m_services;
    double m_startTimeout;
};

} // namespace tandrel
