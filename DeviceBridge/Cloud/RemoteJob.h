#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

#include <optional>

namespace tandrel {

// A job this device asked the service to run on another device, as the service reports it.
struct RemoteJob {
    QString id;
    QString kind;
    QString status;
    std::optional<QString> device;
    std::optional<JSONValue> result;
    std::optional<QString> error;
    std::optional<QString> code;
    std::optional<QString> approveOn;

    bool isWaiting() const { return status == u"queued" || status == u"delivered"; }
    bool isDone() const { return status == u"done"; }

    bool operator==(const RemoteJob&) const = default;
    static RemoteJob fromJSON(const JSONValue& value);
};

} // namespace tandrel
