#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

namespace tandrel {

// One service instance a browse saw on the local network.
struct LocalService {
    QString name;
    QString type; // "_companion-link._tcp"
    QString domain; // "local"
    QMap<QString, QString> txt; // the TXT record's keys and values
    bool operator==(const LocalService&) const = default;
};

// Where a resolved service listens. An IPv6 link-local host carries its interface ("fe80::1%eth0").
struct LocalServiceAddress {
    QString host;
    quint16 port = 0;
    bool operator==(const LocalServiceAddress&) const = default;
};

// Services announced on the local network (DNS service discovery). Plain blocking calls, safe from
// any thread; a stop request ends a wait at once.
class LocalServices {
public:
    virtual ~LocalServices() = default;

    // Browses for the whole wait, or until stopped, and gives every service of the type seen then,
    // one entry per instance and network path. Never fails: nothing to browse with is an empty list.
    virtual QList<LocalService> browse(const QString& type, std::chrono::milliseconds wait, std::stop_token stop) const = 0;
    // None when the service does not resolve within the wait.
    virtual std::optional<LocalServiceAddress> resolve(const LocalService& service, std::chrono::milliseconds wait,
        std::stop_token stop) const = 0;

    // The programs' services on this machine: the Avahi daemon's.
    static std::shared_ptr<LocalServices> platform();
};

} // namespace tandrel
