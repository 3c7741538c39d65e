#pragma once

#include "DeviceBridge/Model/ExecutorError.h"

#include <QString>

namespace tandrel::KeychainTexts {

// A failure the keychain jobs throw themselves: all of them have the code "failed".
ExecutorError failure(const QString& message);
// A name in the curly quotes of the texts, cut as agent input is, since an agent may give any name.
QString quoted(const QString& text);

} // namespace tandrel::KeychainTexts
