#pragma once

#include "DeviceBridge/Model/ExecutorError.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace tandrel {

namespace awaiting {

template <typename T>
QCoro::Task<std::optional<T>> caught(QCoro::Task<T> task, std::exception_ptr& error)
{
    try {
        co_return co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> caught(QCoro::Task<void> task, std::exception_ptr& error)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    co_return true;
}

} // namespace awaiting

// Runs the event loop until the task ends and gives its value or rethrows its error.
// (QCoro::waitFor never returns when the task throws.)
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    auto outcome = QCoro::waitFor(awaiting::caught(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome);
}

// The ExecutorError a task ends with; none when it succeeds. Any other failure is rethrown.
template <typename T>
std::optional<ExecutorError> executorErrorOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const ExecutorError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace tandrel
