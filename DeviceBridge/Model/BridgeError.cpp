/*
 * Builds each kind of error through one private constructor, which gives the sentence for the
 * person to runtime_error as UTF-8 and keeps the parts that code can test in members. Equality, in
 * the header, compares those members and not the sentence.
 */
#include "DeviceBridge/Model/BridgeError.h"

namespace tandrel {

BridgeError::BridgeError(Kind kind, const QString& description, const QString& detail, int status,
                         const std::optional<QString>& code)
    : std::runtime_error(description.toStdString())
    , m_kind(kind)
    , m_detail(detail)
    , m_status(status)
    , m_code(code)
{
}

BridgeError BridgeError::malformed(const QString& detail)
{
    return BridgeError(Kind::malformed,
                       QStringLiteral("The server sent something this app does not understand (%1).").arg(detail),
                       detail);
}

BridgeError BridgeError::http(int status, const QString& message, const std::optional<QString>& code)
{
    // The message serves both as the sentence shown and as the detail.
    return BridgeError(Kind::http, message, message, status, code);
}

BridgeError BridgeError::notPaired()
{
    // The default arguments leave the detail empty, the status 0 and the code unset.
    return BridgeError(Kind::notPaired,
                       QStringLiteral("This device is no longer paired. Ask your AI agent for a new pairing code."));
}

BridgeError BridgeError::notSignedIn()
{
    return BridgeError(Kind::notSignedIn, QStringLiteral("Sign in first."));
}

BridgeError BridgeError::notAnApprover()
{
    return BridgeError(Kind::notAnApprover, QStringLiteral("Tandrel couldn't save this change. Try again in a minute."));
}

} // namespace tandrel
