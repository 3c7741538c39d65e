#pragma once

#include "DeviceBridge/Model/Approval.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/PendingApproval.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

namespace tandrel {

// A message the service sends on the socket.
struct InboundMessage {
    // The outcome of an approval this device asked for elsewhere.
    struct Decision {
        QString jobId;
        std::optional<Approval> approval;
        bool operator==(const Decision&) const = default;
    };
    // The service confirms this device's claim on a job, or gives it to another device.
    struct Claimed {
        QString jobId;
        bool operator==(const Claimed&) const = default;
    };
    struct Lost {
        QString jobId;
        bool operator==(const Lost&) const = default;
    };
    struct Decided {
        QString jobId;
        std::optional<QString> status;
        bool operator==(const Decided&) const = default;
    };
    struct DecideRefused {
        QString jobId;
        QString code;
        bool operator==(const DecideRefused&) const = default;
    };
    // A type this version does not know, kept as received.
    struct Unknown {
        QString type;
        bool operator==(const Unknown&) const = default;
    };

    std::variant<Job, PendingApproval, Decision, Claimed, Lost, Decided, DecideRefused, Unknown> message;

    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&message);
    }

    // One frame. Fails with a DecodingError when the frame is not JSON, not an object, has no text
    // "type" or a known key of the wrong type (also one the type does not use), and with
    // BridgeError::malformed when a "job", "approval" or "decision" lacks what it needs.
    static InboundMessage decode(QByteArrayView frame);
    // The same, from bytes it may discard as it reads them (see JSONValue::parse).
    static InboundMessage decode(QByteArray&& frame);

    bool operator==(const InboundMessage&) const = default;

private:
    static InboundMessage fromJSON(const JSONValue& value);
};

} // namespace tandrel
