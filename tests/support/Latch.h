#pragma once

#include <coroutine>
#include <utility>
#include <vector>

namespace tandrel::test {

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
