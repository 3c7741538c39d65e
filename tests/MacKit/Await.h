#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tandrel::test {

// Runs a task to its end in a nested event loop and gives its value or rethrows its error
// (QCoro::waitFor keeps waiting forever when the task throws).
template <class T> T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result {};
    auto body = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = body();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Keeps coroutines waiting until the test opens it. Awaited through wait(), since an
// awaitable may be copied into the coroutine.
struct Latch {
    struct Awaiter {
        Latch* latch;
        bool await_ready() const noexcept { return latch->isOpen; }
        void await_suspend(std::coroutine_handle<> handle) { latch->waiting.push_back(handle); }
        void await_resume() const noexcept { }
    };

    bool isOpen = false;
    std::vector<std::coroutine_handle<>> waiting;

    Awaiter wait() { return { this }; }
    void open()
    {
        isOpen = true;
        for (auto handle : std::exchange(waiting, {}))
            handle.resume();
    }
};

} // namespace tandrel::test
