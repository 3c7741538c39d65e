#include "MacBridge/Keychain/KeychainTexts.h"

#include "MacKit/Actions/ActionError.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

ExecutorError KeychainTexts::failure(const QString& message)
{
    return ExecutorError(message, ErrorCode::failed);
}

QString KeychainTexts::quoted(const QString& text)
{
    return u"“"_s + quotedInput(text) + u"”"_s;
}

} // namespace tandrel
