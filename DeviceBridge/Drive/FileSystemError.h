#pragma once

#include <QString>

#include <stdexcept>

namespace tandrel {

// A failed call of the file system, passed on unworded: the job runner prefixes it for the agent.
// It names the item by its last piece only, so no folder of the person's home reaches the agent.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString& action, const QString& path, int errorNumber);
    int errorNumber() const { return m_errorNumber; }

private:
    int m_errorNumber;
};

} // namespace tandrel
