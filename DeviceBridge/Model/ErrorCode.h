/*
 * Defines the failure codes, an array for walking through them, and the overload that leads to
 * their wire texts.
 */
#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <QString>

#include <array>

namespace tandrel {

// The machine-readable codes of failed results, in declaration order.
enum class ErrorCode {
    blocked,
    permissionNeeded,
    unsupported,
    notAllowed,
    notFound,
    denied,
    cancelled,
    timeout,
    invalidInput,
    failed,
};

// Kept by hand: a new enumerator is missing here until it is added, and nothing checks it.
inline constexpr std::array allErrorCodes {
    ErrorCode::blocked, ErrorCode::permissionNeeded, ErrorCode::unsupported, ErrorCode::notAllowed,
    ErrorCode::notFound, ErrorCode::denied, ErrorCode::cancelled, ErrorCode::timeout,
    ErrorCode::invalidInput, ErrorCode::failed,
};

std::span<const WireName<ErrorCode>> wireNames(ErrorCode);

} // namespace tandrel
