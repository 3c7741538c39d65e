/*
 * Holds the error type whose text is meant for the agent, and the cut for input quoted in such
 * texts.
 */
#include "MacKit/Actions/ActionError.h"

#include "DeviceBridge/Model/PerceivedText.h"

namespace tandrel {

namespace {

constexpr qsizetype maxQuotedCharacters = 200;

} // namespace

// The text is kept twice: as UTF-8 for what(), which handlers of std::exception read, and as a
// QString for message().
ActionError::ActionError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString quotedInput(const QString& input)
{
    return PerceivedText::cut(input, maxQuotedCharacters);
}

} // namespace tandrel
