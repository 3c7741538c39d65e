/*
 * Builds the error's sentence for the person from its kind and text.
 */
#include "MacKit/Companion/CompanionTransport.h"

namespace tandrel {

CompanionError::CompanionError(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text))
{
    // what() hands out a pointer into m_utf8, so the sentence is built once and kept as long as
    // the error. Kind and text must already be set.
    m_utf8 = errorDescription().toUtf8();
}

QString CompanionError::errorDescription() const
{
    switch (m_kind) {
    case Kind::protocolError:
        return QStringLiteral("The Apple TV answered in an unexpected way (%1).").arg(m_text);
    case Kind::timedOut:
        return QStringLiteral("The Apple TV did not answer in time (%1). Check that it is on and on the same network as this Mac.").arg(m_text);
    case Kind::notPaired:
        return QStringLiteral("This Mac is not paired with that Apple TV yet. Pair it first (the Apple TV shows a 4-digit code).");
    case Kind::pairingFailed:
    case Kind::unreachable:
    case Kind::refused:
        // These kinds already carry a complete sentence as their text.
        break;
    }
    return m_text;
}

} // namespace tandrel
