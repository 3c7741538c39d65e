/*
 * Keeps the message twice, as UTF-8 for what() and as QString for message().
 */
#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel {

ExecutorError::ExecutorError(const QString& message, ErrorCode code)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
{
}

} // namespace tandrel
