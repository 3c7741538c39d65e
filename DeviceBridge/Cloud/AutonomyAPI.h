#pragma once

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Pipeline/AutonomyCatalog.h"
#include "DeviceBridge/Pipeline/AutonomyPolicy.h"
#include "DeviceBridge/Pipeline/StandingOrders.h"

#include <QCoro/QCoroTask>

namespace tandrel {

// The two device calls that read and save the account's autonomy settings ("/device/autonomy").
namespace AutonomyAPI {

// The request's errors pass through; an answer that is not a whole catalog is a DecodingError.
QCoro::Task<AutonomyCatalog> autonomy(DeviceAPI api);
// The policy the service stored. A 403, or the code "not_an_approver", means this device may not
// change the settings: BridgeError::notAnApprover.
QCoro::Task<AutonomyPolicy> setAutonomy(DeviceAPI api, StandingOrders orders);

} // namespace AutonomyAPI

} // namespace tandrel
