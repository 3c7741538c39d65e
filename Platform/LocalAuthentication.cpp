#include "Platform/LocalAuthentication.h"

namespace tandrel {

LocalAuthentication::LocalAuthentication(Prompt prompt)
    : m_prompt(std::move(prompt))
{
}

LocalAuthentication LocalAuthentication::answering(bool answer)
{
    return LocalAuthentication([answer](const QString&) -> QCoro::Task<bool> { co_return answer; });
}

QCoro::Task<bool> LocalAuthentication::authenticate(QString reason) const
{
    // The frame keeps its own copy, so the prompt outlives this object if the caller lets it go.
    const Prompt prompt = m_prompt;
    if (!prompt)
        co_return false;
    try {
        co_return co_await prompt(reason);
    } catch (...) {
        co_return false;
    }
}

} // namespace tandrel
