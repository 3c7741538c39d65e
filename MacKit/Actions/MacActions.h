#pragma once

#include "MacKit/Process/ProcessRunner.h"
#include "Platform/Programs.h"
#include "Platform/Workspace.h"

#include <memory>

namespace tandrel {

// The Mac's actions on outside programs and other apps: the one process runner of the app model,
// which the person's stop command ends, the table that says where each program is, and the
// workspace of running and installed apps.
class MacActions {
public:
    // Without a workspace, the desktop of this process, read now.
    explicit MacActions(Programs programs = Programs::fromEnvironment(),
        std::shared_ptr<ProcessRunner> runner = std::make_shared<ProcessRunner>(),
        std::shared_ptr<Workspace> workspace = nullptr);

    ProcessRunner& runner() const { return *m_runner; }
    const std::shared_ptr<ProcessRunner>& sharedRunner() const { return m_runner; }
    const Programs& programs() const { return m_programs; }
    Workspace& workspace() const { return *m_workspace; }
    const std::shared_ptr<Workspace>& sharedWorkspace() const { return m_workspace; }

    // The program's path; a program the table has none for cannot start, so this throws
    // ProcessRunner::LaunchError "“NAME” isn't available on this computer." as the runner would.
    QString programPath(const QString& name) const;

private:
    Programs m_programs;
    std::shared_ptr<ProcessRunner> m_runner;
    std::shared_ptr<Workspace> m_workspace;
};

} // namespace tandrel
