#pragma once

#include <QString>

#include <stdexcept>

namespace tandrel {

// A failed call of the file system, passed on unworded: the job runner prefixes it for the agent.
// It names the item by its last piece only, so no folder of the person's home reaches the agent.
// An outcome sentence, when given, follows the reason ("Nothing was moved.").
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString& action, const QString& path, int errorNumber, const QString& outcome = {});
    int errorNumber() const { return m_errorNumber; }
    // The same failure with what it left behind said after it.
    FileSystemError followedBy(const QString& outcome) const;

private:
    QString m_action;
    QString m_path;
    int m_errorNumber;
};

} // namespace tandrel
