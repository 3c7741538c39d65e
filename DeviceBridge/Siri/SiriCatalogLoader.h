#pragma once

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Siri/SiriCatalog.h"

#include <QCoro/QCoroTask>

namespace tandrel {

// Fills the Siri catalogue: the account's devices, then a few read jobs that the service runs on the
// other devices that can answer them (speakers, Apple Home, Apple TV and its apps, saved scripts).
struct SiriCatalogLoader {
    DeviceAPI api;

    // One request at a time. Never fails: a step that gets no done answer adds nothing, and without
    // the device list the catalogue is empty.
    QCoro::Task<SiriCatalog> load(double now) const;
};

} // namespace tandrel
