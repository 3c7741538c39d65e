#pragma once

#include <QString>

#include <exception>

namespace tandrel {

// The app's one mapping of errors to sentences for the person; `appName` is the information list's
// display name.
QString userMessage(const std::exception_ptr& error, const QString& appName);

// As userMessage, except that the service turning a pairing code down says what a code is.
QString pairingUserMessage(const std::exception_ptr& error, const QString& appName);

} // namespace tandrel
