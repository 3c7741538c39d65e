#pragma once

#include "DeviceBridge/Model/ErrorCode.h"

#include <QString>

#include <stdexcept>

namespace tandrel {

// What an executor throws: an English sentence for the AI agent and the code of the failed result.
// Its description (what()) is exactly the message.
class ExecutorError : public std::runtime_error {
public:
    ExecutorError(const QString& message, ErrorCode code);

    const QString& message() const { return m_message; }
    ErrorCode code() const { return m_code; }

    bool operator==(const ExecutorError& other) const
    {
        return m_message == other.m_message && m_code == other.m_code;
    }

private:
    QString m_message;
    ErrorCode m_code;
};

} // namespace tandrel
