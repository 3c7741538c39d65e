#include "DeviceBridge/Cloud/KeychainError.h"

namespace tandrel {

KeychainError::KeychainError(std::int32_t status)
    : std::runtime_error(QStringLiteral("The Keychain refused (%1).").arg(status).toStdString())
    , m_status(status)
{
}

} // namespace tandrel
