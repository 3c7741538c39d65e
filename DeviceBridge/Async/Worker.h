#pragma once

#include "DeviceBridge/Async/OneShot.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

namespace tandrel::Async {

// The threads that blocking work runs on (file operations, which may wait on a pipe or a stalled
// mount). Never torn down: a thread stuck in the kernel must not keep the program from ending.
QThreadPool& workers();

namespace detail {

// Waking a sleeping thread costs tens of microseconds, as much as a short file operation takes, so
// neither side of a hand-over sleeps at once: a worker that finished a job stays awake this long
// for the next, and the event loop's thread waits this long for work it handed over before it
// parks the coroutine and goes back to its events. Both bounds are short enough that a job that
// blocks costs one of them once, never a frozen loop or a busy core.
inline constexpr std::chrono::microseconds workerLinger { 100 };
inline constexpr std::chrono::microseconds handOverWait { 250 };

// Spins on this thread until ready() or the time is up; gives ready().
template <typename Ready>
bool spinUntil(std::chrono::microseconds limit, Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until)
            return ready();
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    return true;
}

// Runs the job on a worker: the one that has just finished a job and waits for the next, when
// there is one, or else one of the pool's.
void startOnWorker(std::function<void()> job);

// Starts the work through start (which runs it on some other thread) and resumes on the event loop
// with the work's value or its exception; work that ends within `wait` is waited for on this
// thread instead, without parking the coroutine.
template <typename Work, typename Start>
QCoro::Task<std::invoke_result_t<Work&>> runElsewhere(Work work, Start start, std::chrono::microseconds wait = {})
{
    using Value = std::invoke_result_t<Work&>;
    static_assert(!std::is_void_v<Value>, "the work gives a value");
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr error;
    };
    OneShot<std::shared_ptr<Outcome>> done;
    // Set once done is filled; watched without the slot's lock, which the worker needs to fill it.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    start([work = std::move(work), done, finished]() mutable {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        done.resume(std::move(outcome));
        finished->store(true, std::memory_order_release);
    });
    if (wait.count() > 0)
        spinUntil(wait, [&finished] { return finished->load(std::memory_order_acquire); });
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
    return detail::runElsewhere(
        std::move(work), [](auto job) { detail::startOnWorker(std::move(job)); }, detail::handOverWait);
}

// As onWorker, on a detached thread of its own: for a call that may block for as long as a peer
// likes (a socket read), which must not hold one of the shared workers meanwhile.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work&>> onOwnThread(Work work)
{
    return detail::runElsewhere(std::move(work), [](auto job) { std::thread(std::move(job)).detach(); });
}

} // namespace tandrel::Async
