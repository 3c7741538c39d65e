/*
 * Turns a socket frame into a typed message in two steps: the bytes become a JSON value, and
 * Envelope reads from it the keys the message types use. fromJSON then picks the variant
 * alternative by the "type" text. Both decode overloads end there and differ only in how they pass
 * the bytes to the parser.
 */
#include "DeviceBridge/Model/InboundMessage.h"

#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Every frame is read through this one record first, so a key of the wrong type fails the frame
// whatever its type uses.
struct Envelope {
    QString type;
    std::optional<Job> job;
    std::optional<QString> digest;
    std::optional<QString> jobId;
    std::optional<Approval> approval;
    std::optional<QString> status;
    std::optional<QString> code;

    static Envelope fromJSON(const JSONValue& value)
    {
        const JSONRecord record(value);
        // Braced initialisers run in order, so of several bad keys the first one listed here
        // decides the error.
        return {
            record.required<QString>(u"type"_s),
            record.optional<Job>(u"job"_s),
            record.optional<QString>(u"digest"_s),
            record.optional<QString>(u"jobId"_s),
            record.optional<Approval>(u"approval"_s),
            record.optional<QString>(u"status"_s),
            record.optional<QString>(u"code"_s),
        };
    }
};

} // namespace

InboundMessage InboundMessage::decode(QByteArrayView frame)
{
    return fromJSON(JSONValue::parse(frame));
}

InboundMessage InboundMessage::decode(QByteArray&& frame)
{
    return fromJSON(JSONValue::parse(std::move(frame)));
}

InboundMessage InboundMessage::fromJSON(const JSONValue& value)
{
    Envelope envelope = Envelope::fromJSON(value);
    // This reference stays valid below, since only job and digest are moved out of the envelope.
    const QString& type = envelope.type;
    // Of the types that carry a jobId, only "decision" insists on it; for the others a missing one
    // becomes a null QString.
    QString jobId = envelope.jobId.value_or(QString());
    if (type == u"job") {
        if (!envelope.job)
            throw BridgeError::malformed(u"job message without a job"_s);
        return { std::move(*envelope.job) };
    }
    if (type == u"approval") {
        if (!envelope.job || !envelope.digest)
            throw BridgeError::malformed(u"approval message without job or digest"_s);
        return { PendingApproval { std::move(*envelope.job), std::move(*envelope.digest) } };
    }
    if (type == u"decision") {
        if (!envelope.jobId)
            throw BridgeError::malformed(u"decision without jobId"_s);
        return { Decision { jobId, envelope.approval } };
    }
    if (type == u"claimed")
        return { Claimed { jobId } };
    if (type == u"lost")
        return { Lost { jobId } };
    if (type == u"decided")
        return { Decided { jobId, envelope.status } };
    if (type == u"decide_refused")
        return { DecideRefused { jobId, envelope.code.value_or(u"error"_s) } };
    // An unfamiliar type is no error, but its frame has already passed the envelope's checks.
    return { Unknown { type } };
}

} // namespace tandrel
