/*
 * Holds the wire text of each error code in one constant table, which callers get as a span.
 */
#include "DeviceBridge/Model/ErrorCode.h"

namespace tandrel {

namespace {

constexpr WireName<ErrorCode> names[] {
    { ErrorCode::blocked, u"blocked" },
    { ErrorCode::permissionNeeded, u"permission_needed" },
    { ErrorCode::unsupported, u"unsupported" },
    { ErrorCode::notAllowed, u"not_allowed" },
    { ErrorCode::notFound, u"not_found" },
    { ErrorCode::denied, u"denied" },
    { ErrorCode::cancelled, u"cancelled" },
    { ErrorCode::timeout, u"timeout" },
    { ErrorCode::invalidInput, u"invalid_input" },
    { ErrorCode::failed, u"failed" },
};

} // namespace

// The argument only selects this overload by its enum type; its value is not read.
std::span<const WireName<ErrorCode>> wireNames(ErrorCode)
{
    return names;
}

} // namespace tandrel
