/*
 * Reads the job id from a relay notification's body and clears shown relay notifications, taking
 * an unreadable body or a failed query as nothing to do.
 */
#include "DeviceBridge/Relay/WakeReach.h"

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

std::optional<QString> WakeReach::jobId(const QString& relayBody)
{
    try {
        const JSONValue body = JSONValue::parse(relayBody.toUtf8());
        const JSONValue* job = body.find(u"job"_s);
        // The length is PerceivedText's count, not the string's size: 64 passes and 65 gives no
        // job.
        if (job && job->string() && !job->string()->isEmpty() && PerceivedText::count(*job->string()) <= 64)
            return *job->string();
    } catch (const DecodingError&) {
        // Not JSON: no job.
    }
    return std::nullopt;
}

QCoro::Task<> WakeReach::clearRelayNotifications(NotificationCenter& centre, std::optional<QString> except)
{
    std::vector<DeliveredNotification> shown;
    try {
        shown = co_await centre.delivered();
    } catch (const std::exception&) {
        co_return;
    }
    QStringList stale;
    for (const DeliveredNotification& notification : shown) {
        // Without an `except` the comparison is true for every identifier, so the whole relay
        // thread is cleared.
        if (notification.threadIdentifier == relayThread && notification.requestIdentifier != except)
            stale.append(notification.requestIdentifier);
    }
    if (!stale.isEmpty())
        centre.removeDelivered(stale);
}

} // namespace tandrel
