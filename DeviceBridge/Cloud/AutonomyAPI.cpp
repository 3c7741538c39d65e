/*
 * Reads the autonomy settings with a GET and saves them with a POST to the same path, decoding
 * each reply into its own type.
 */
#include "DeviceBridge/Cloud/AutonomyAPI.h"

#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString autonomyPath = u"/device/autonomy"_s;

} // namespace

QCoro::Task<AutonomyCatalog> AutonomyAPI::autonomy(DeviceAPI api)
{
    const QByteArray answer = co_await api.send("GET", autonomyPath, std::nullopt, true);
    co_return AutonomyCatalog::fromJSON(JSONValue::parse(QByteArrayView(answer)));
}

QCoro::Task<AutonomyPolicy> AutonomyAPI::setAutonomy(DeviceAPI api, StandingOrders orders)
{
    QByteArray answer;
    try {
        answer = co_await api.send("POST", autonomyPath, orders.body(), true);
    } catch (const BridgeError& error) {
        // Either sign is enough: a 403 with any code, or this code with another status, such as
        // 400.
        if (error.kind() == BridgeError::Kind::http && (error.status() == 403 || error.code() == u"not_an_approver"_s))
            throw BridgeError::notAnApprover();
        throw;
    }
    const JSONValue value = JSONValue::parse(QByteArrayView(answer));
    // The saved policy sits under a "policy" member, whereas the GET reply is itself the catalog.
    co_return JSONRecord(value).required<AutonomyPolicy>(u"policy"_s);
}

} // namespace tandrel
