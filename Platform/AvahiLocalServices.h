#pragma once

#include "Platform/LocalServices.h"

namespace tandrel {

// Local services through the Avahi daemon over the system bus (libavahi-client), each call on a
// threaded poll of its own. Without a daemon or a bus a browse finds nothing.
class AvahiLocalServices : public LocalServices {
public:
    QList<LocalService> browse(const QString& type, std::chrono::milliseconds wait, std::stop_token stop) const override;
    std::optional<LocalServiceAddress> resolve(const LocalService& service, std::chrono::milliseconds wait,
        std::stop_token stop) const override;
};

} // namespace tandrel
