#include "DeviceBridge/Model/Job.h"

#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/WholeNumber.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

QDateTime Job::expiryDate() const
{
    // Out-of-range expiries (and NaN) become the invalid date rather than undefined behaviour.
    const auto milliseconds = WholeNumber::truncated(expiresAt);
    return milliseconds ? QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC) : QDateTime();
}

Job Job::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return {
        record.required<QString>(u"id"_s),
        record.required<JobKind>(u"kind"_s),
        record.required<JSONObject>(u"args"_s),
        record.required<bool>(u"needsConfirm"_s),
        record.required<double>(u"expiresAt"_s),
        record.optional<Approval>(u"approval"_s),
        record.optional<bool>(u"autonomous"_s),
        record.optional<bool>(u"quiet"_s),
        record.optional<QStringList>(u"held"_s),
    };
}

JSONValue Job::toJSON() const
{
    JSONObject object {
        { u"id"_s, id },
        { u"kind"_s, kind.toJSON() },
        { u"args"_s, args },
        { u"needsConfirm"_s, needsConfirm },
        { u"expiresAt"_s, expiresAt },
    };
    insertIfPresent(object, u"approval"_s, approval);
    insertIfPresent(object, u"autonomous"_s, autonomous);
    insertIfPresent(object, u"quiet"_s, quiet);
    insertIfPresent(object, u"held"_s, held);
    return object;
}

} // namespace tandrel
