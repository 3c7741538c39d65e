#pragma once

#include "DeviceBridge/Cloud/DeviceConnection.h"

#include <QPointer>

namespace tandrel {

// Where the result sink finds whatever link exists now: set when the app creates a connection,
// replaced with the next, cleared when it drops the link.
class ConnectionBox {
public:
    QPointer<DeviceConnection> connection;
};

} // namespace tandrel
