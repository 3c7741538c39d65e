/*
 * Builds the error's message from its code and keeps the number for code().
 */
#include "Platform/PasskeyCeremony.h"

namespace tandrel {

PasskeyCeremonyError::PasskeyCeremonyError(int code)
    : std::runtime_error("The passkey ceremony ended with authorisation error " + std::to_string(code) + ".")
    , m_code(code)
{
}

} // namespace tandrel
