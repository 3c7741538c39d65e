#pragma once

#include "DeviceBridge/Async/CancellationToken.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace tandrel::Async {

// Waits on the event loop; true when the whole time passed, false when the token was cancelled first.
QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancellationToken token = {});

} // namespace tandrel::Async
