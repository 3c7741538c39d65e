#pragma once

#include "MacKit/Companion/CompanionConnection.h"
#include "MacKit/Companion/CompanionCredentials.h"

#include <QCoro/QCoroTask>

namespace tandrel::CompanionPairVerify {

// Proves both sides' saved identities on a plain connection and, on success, switches it to sealed
// frames under fresh keys. After a failure the connection stays plain; the caller closes it.
QCoro::Task<void> run(CompanionConnection& connection, CompanionCredentials credentials);

} // namespace tandrel::CompanionPairVerify
