#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace tandrel {

// The sentence an error of the cloud client, the transport, an executor or the keychain carries for
// the person; none for any other error.
std::optional<QString> errorDescription(std::exception_ptr error);

} // namespace tandrel
