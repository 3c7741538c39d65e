#pragma once

#include "MacKit/Companion/CompanionTransport.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace tandrel {

// Runs the body under a time limit. When the limit passes first, onTimeout runs (it has to make the
// body end, as closing the transport ends a blocked read), and the call fails with timedOut once the
// body has ended; the body's own result or error is then dropped. The call never returns while the
// body still runs.
template <typename Body>
auto withTimeout(double seconds, QString what, std::function<void()> onTimeout, Body body)
    -> std::invoke_result_t<Body&>
{
    using Result = typename std::invoke_result_t<Body&>::value_type;
    bool expired = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&expired, &onTimeout] {
        expired = true;
        onTimeout();
    });
    timer.start(std::chrono::milliseconds(qint64(std::llround(seconds * 1000))));

    std::exception_ptr error;
    std::optional<Result> result;
    try {
        auto running = body();
        result.emplace(co_await std::move(running));
    } catch (...) {
        error = std::current_exception();
    }
    timer.stop();
    if (expired)
        throw CompanionError::timedOut(what);
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*result);
}

} // namespace tandrel
