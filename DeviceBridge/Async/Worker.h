#pragma once

#include "DeviceBridge/Async/OneShot.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

namespace tandrel::Async {

// The threads that blocking work runs on (file operations, which may wait on a pipe or a stalled
// mount). Never torn down: a thread stuck in the kernel must not keep the program from ending.
QThreadPool& workers();

namespace detail {

// Starts the work through start (which runs it on some other thread) and resumes on the event loop
// with the work's value or its exception.
template <typename Work, typename Start>
QCoro::Task<std::invoke_result_t<Work&>> runElsewhere(Work work, Start start)
{
    using Value = std::invoke_result_t<Work&>;
    static_assert(!std::is_void_v<Value>, "the work gives a value");
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr error;
    };
    OneShot<std::shared_ptr<Outcome>> done;
    start([work = std::move(work), done]() mutable {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        done.resume(std::move(outcome));
    });
    const std::optional<std::shared_ptr<Outcome>> outcome = co_await done;
    if ((*outcome)->error)
        std::rethrow_exception((*outcome)->error);
    co_return std::move(*(*outcome)->value);
}

} // namespace detail

// Runs the work on a worker thread, so the event loop goes on meanwhile, and resumes on the event
// loop with the work's value or its exception. The work owns what it uses (copies, never
// references to the caller's objects) and touches no object of the main thread.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work&>> onWorker(Work work)
{
    return detail::runElsewhere(std::move(work), [](auto job) { workers().start(std::move(job)); });
}

// As onWorker, on a detached thread of its own: for a call that may block for as long as a peer
// likes (a socket read), which must not hold one of the shared workers meanwhile.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work&>> onOwnThread(Work work)
{
    return detail::runElsewhere(std::move(work), [](auto job) { std::thread(std::move(job)).detach(); });
}

} // namespace tandrel::Async
