#pragma once

#include "Await.h"
#include "MacKit/Companion/CompanionTransport.h"

#include <gtest/gtest.h>

namespace tandrel {

// The error a Companion call ends with; a call that succeeds fails the test.
template <typename T>
CompanionError failure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const CompanionError& error) {
        return error;
    }
    ADD_FAILURE() << "the call succeeded";
    return CompanionError::notPaired();
}

inline void PrintTo(const CompanionError& error, std::ostream* out) { *out << error.what(); }

} // namespace tandrel
