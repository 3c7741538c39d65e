/*
 * Gives each send channel its wire name, its two screen texts and its action ids, and narrows
 * those ids to the ones a catalog allows.
 */
#include "DeviceBridge/Pipeline/SendAsk.h"

#include "DeviceBridge/Model/JobKind.h"
#include "DeviceBridge/Pipeline/AutonomyCatalog.h"

namespace tandrel {

namespace {

constexpr WireName<SendAsk> names[] = {
    { SendAsk::messages, u"messages" },
    { SendAsk::email, u"email" },
};

} // namespace

std::span<const WireName<SendAsk>> wireNames(SendAsk)
{
    return names;
}

QString title(SendAsk channel)
{
    return channel == SendAsk::messages ? QStringLiteral("Ask me before sending messages")
                                        : QStringLiteral("Ask me before sending email");
}

QString detail(SendAsk channel)
{
    return channel == SendAsk::messages ? QStringLiteral("Every message waits for your Send.")
                                        : QStringLiteral("Every email waits for your Send.");
}

QStringList actionIds(SendAsk channel)
{
    if (channel == SendAsk::messages)
        return { JobKind::messagesSend.rawValue, QStringLiteral("findmy_send_message") };
    return { QStringLiteral("mail_send") };
}

// May be empty, when the catalog allows none of the channel's ids. StandingOrders then counts the
// channel as not asking, and switching its asking on or off changes nothing.
QStringList actions(SendAsk channel, const AutonomyCatalog& catalog)
{
    QStringList allowed;
    for (const QString& id : actionIds(channel)) {
        if (catalog.isAllowable(id))
            allowed << id;
    }
    return allowed;
}

} // namespace tandrel
