/*
 * Keeps the program table, process runner and workspace together and resolves program names to
 * paths.
 */
#include "MacKit/Actions/MacActions.h"

#include "Platform/DesktopWorkspace.h"

namespace tandrel {

// Only the workspace has a substitute for null; the runner must be given, since runner()
// dereferences it unchecked.
MacActions::MacActions(Programs programs, std::shared_ptr<ProcessRunner> runner, std::shared_ptr<Workspace> workspace)
    : m_programs(std::move(programs))
    , m_runner(std::move(runner))
    , m_workspace(workspace ? std::move(workspace) : DesktopWorkspace::ofThisProcess())
{
}

QString MacActions::programPath(const QString& name) const
{
    if (const auto path = m_programs.path(name))
        return *path;
    throw ProcessRunner::LaunchError::unavailable(name);
}

} // namespace tandrel
