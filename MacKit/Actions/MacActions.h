#pragma once

#include "MacKit/Process/ProcessRunner.h"
#include "Platform/Programs.h"

#include <memory>

namespace tandrel {

// The Mac's actions on outside programs: the one process runner of the app model, which the
// person's stop command ends, and the table that says where each program is.
class MacActions {
public:
    explicit MacActions(Programs programs = Programs::fromEnvironment(),
        std::shared_ptr<ProcessRunner> runner = std::make_shared<ProcessRunner>());

    ProcessRunner& runner() const { return *m_runner; }
    const std::shared_ptr<ProcessRunner>& sharedRunner() const { return m_runner; }
    const Programs& programs() const { return m_programs; }

private:
    Programs m_programs;
    std::shared_ptr<ProcessRunner> m_runner;
};

} // namespace tandrel
