#pragma once

#include "DeviceBridge/Model/ErrorCode.h"
#include "DeviceBridge/Model/ExecutorError.h"

#include <string>

namespace tandrel {

// The ExecutorError a call throws, as "code: message" (readable in a failed expectation), or
// "no refusal" when it returns.
template <typename Call>
std::string refusal(Call&& call)
{
    try {
        call();
    } catch (const ExecutorError& error) {
        return (toWire(error.code()) + QStringLiteral(": ") + error.message()).toStdString();
    }
    return "no refusal";
}

inline std::string invalidInput(const char* message)
{
    return std::string("invalid_input: ") + message;
}

} // namespace tandrel
