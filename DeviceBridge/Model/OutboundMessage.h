#pragma once

#include "DeviceBridge/Model/ApprovalChoice.h"
#include "DeviceBridge/Model/JobResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tandrel {

// A message the device sends on the socket, one JSON object with a "type" a frame.
struct OutboundMessage {
    // First on every new socket: the executors' capabilities, the needs, whether jobs are acknowledged.
    struct Hello {
        QStringList capabilities;
        QStringList needs;
        bool acks = false;
        std::optional<QString> app;
        bool operator==(const Hello&) const = default;
    };
    // The acknowledgement of a "job" message.
    struct Got {
        QString jobId;
        bool operator==(const Got&) const = default;
    };
    struct State {
        bool active = false;
        bool operator==(const State&) const = default;
    };
    struct Decide {
        QString jobId;
        QString digest;
        ApprovalChoice decision = ApprovalChoice::decline;
        bool operator==(const Decide&) const = default;
    };
    // The keep-alive.
    struct Alive {
        bool operator==(const Alive&) const = default;
    };

    std::variant<Hello, Got, State, JobResult, Decide, Alive> message;

    static OutboundMessage hello(const QStringList& capabilities, const QStringList& needs, bool acks,
                                 const std::optional<QString>& app = std::nullopt)
    {
        return { Hello { capabilities, needs, acks, app } };
    }
    static OutboundMessage got(const QString& jobId) { return { Got { jobId } }; }
    static OutboundMessage state(bool active) { return { State { active } }; }
    static OutboundMessage result(const JobResult& result) { return { result }; }
    static OutboundMessage decide(const QString& jobId, const QString& digest, ApprovalChoice decision)
    {
        return { Decide { jobId, digest, decision } };
    }
    static OutboundMessage alive() { return { Alive {} }; }

    // The UTF-8 bytes of the JavaScript-compatible JSON text. Never fails.
    QByteArray encoded() const;

    bool operator==(const OutboundMessage&) const = default;
};

} // namespace tandrel
