#pragma once

#include "DeviceBridge/Cloud/DeviceAPI.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

namespace tandrel {

// The Mac's half of the hand-off: the pair code it asks the service for on the helper's behalf, and
// the link that carries the code to the helper.
namespace HelperHandoff {

// Posts the nonce's hash to "device/pair-code" with this Mac's device token and gives the code the
// service issued, normalised. Throws BridgeError (malformed "nonce" before anything is sent,
// notPaired without a token or on a 401, which leaves the token stored), or the token store's or the
// transport's own error.
QCoro::Task<QString> requestCode(DeviceAPI api, QString nonce);

QUrl pairLink(const QString& code);

} // namespace HelperHandoff

} // namespace tandrel
