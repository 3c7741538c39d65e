#include "MacKit/Actions/ActionError.h"

namespace tandrel {

ActionError::ActionError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

} // namespace tandrel
