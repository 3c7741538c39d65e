#pragma once

#include "DeviceBridge/Async/CancellationToken.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>

namespace tandrel::Async {

// Waits on the event loop; true when the whole time passed, false when the token was cancelled first.
// A precise timer keeps to the millisecond where a coarse one may drift by 5%.
QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancellationToken token = {},
    Qt::TimerType precision = Qt::CoarseTimer);

} // namespace tandrel::Async
