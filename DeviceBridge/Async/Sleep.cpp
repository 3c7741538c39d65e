/*
 * Sleeps by racing a single-shot timer, which fills a slot with true, against the token, whose
 * cancellation abandons the slot and leaves it without a value.
 */
#include "DeviceBridge/Async/Sleep.h"

#include "DeviceBridge/Async/OneShot.h"

namespace tandrel::Async {

QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancellationToken token, Qt::TimerType precision)
{
    OneShot<bool> elapsed;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(precision);
    QObject::connect(&timer, &QTimer::timeout, [elapsed]() mutable { elapsed.resume(true); });
    timer.start(duration);
    const auto outcome = co_await elapsed.wait(token);
    co_return outcome.has_value();
}

} // namespace tandrel::Async
