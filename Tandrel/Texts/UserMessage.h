#pragma once

#include <QString>

#include <exception>

namespace tandrel {

// The app's one mapping of errors to sentences for the person.
QString userMessage(const std::exception_ptr& error, const QString& appName);
// With the display name of the information list.
QString userMessage(const std::exception_ptr& error);

// As userMessage, except that the service turning a pairing code down says what a code is.
QString pairingUserMessage(const std::exception_ptr& error, const QString& appName);
QString pairingUserMessage(const std::exception_ptr& error);

} // namespace tandrel
