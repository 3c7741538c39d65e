#pragma once

#include "DeviceBridge/Model/ExecutorError.h"

#include <QString>

namespace tandrel::KeychainTexts {

// A failure the keychain jobs throw themselves: all of them have the code "failed".
ExecutorError failure(const QString& message);
// A name in the curly quotes of the texts.
QString quoted(const QString& text);

} // namespace tandrel::KeychainTexts
