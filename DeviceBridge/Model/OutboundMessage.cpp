/*
 * Turns an OutboundMessage into the bytes of one JSON object. encoded() lets std::visit pick the
 * Encoder overload for the variant's active alternative, and the object it returns goes to
 * JSCompatibleJSON::utf8. Each overload writes its own "type" text, so a new alternative needs an
 * overload here or the visit does not compile.
 */
#include "DeviceBridge/Model/OutboundMessage.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

struct Encoder {
    JSONObject operator()(const OutboundMessage::Hello& hello) const
    {
        JSONObject object { { u"type"_s, u"hello"_s }, { u"capabilities"_s, encodeJSON(hello.capabilities) } };
        // An empty needs list and a false acks leave their keys out, whereas capabilities is
        // written even when empty.
        if (!hello.needs.isEmpty())
            object.emplace(u"needs"_s, encodeJSON(hello.needs));
        if (hello.acks)
            object.emplace(u"acks"_s, true);
        insertIfPresent(object, u"app"_s, hello.app);
        return object;
    }
    JSONObject operator()(const OutboundMessage::Got& got) const
    {
        return { { u"type"_s, u"got"_s }, { u"jobId"_s, got.jobId } };
    }
    JSONObject operator()(const OutboundMessage::State& state) const
    {
        return { { u"type"_s, u"state"_s }, { u"active"_s, state.active } };
    }
    JSONObject operator()(const JobResult& result) const
    {
        // Relies on toJSON() giving an object, since the pointer is dereferenced unchecked. The
        // copy is complete before the temporary value ends.
        JSONObject object = *result.toJSON().object();
        object.emplace(u"type"_s, u"result"_s);
        return object;
    }
    JSONObject operator()(const OutboundMessage::Decide& decide) const
    {
        return {
            { u"type"_s, u"decide"_s },
            { u"jobId"_s, decide.jobId },
            { u"digest"_s, decide.digest },
            { u"decision"_s, toWire(decide.decision) },
        };
    }
    JSONObject operator()(const OutboundMessage::Alive&) const { return { { u"type"_s, u"alive"_s } }; }
};

} // namespace

QByteArray OutboundMessage::encoded() const
{
    return JSCompatibleJSON::utf8(std::visit(Encoder {}, message));
}

} // namespace tandrel
