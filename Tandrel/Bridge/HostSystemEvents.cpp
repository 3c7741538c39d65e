/*
 * Feeds Qt's reachability and logind's sleep signal into the SystemEvents signals; a source absent
 * at construction is not tried again.
 */
#include "Tandrel/Bridge/HostSystemEvents.h"

#include <QDBusConnection>
#include <QNetworkInformation>

namespace tandrel {

HostSystemEvents::HostSystemEvents(QObject* parent)
    : SystemEvents(parent)
{
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                // Local and Site also give true, so a network without internet access counts as
                // reachable.
                emit reachabilityChanged(reachability != QNetworkInformation::Reachability::Disconnected);
            });
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        // The slot is matched by its text at run time, so its name and bool parameter must agree
        // with this string.
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(prepareForSleep(bool)));
    }
}

void HostSystemEvents::prepareForSleep(bool sleeping)
{
    if (sleeping)
        emit aboutToSleep();
    else
        emit wokeUp();
}

} // namespace tandrel
