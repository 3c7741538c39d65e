#include "MacKit/Actions/MacActions.h"

namespace tandrel {

MacActions::MacActions(Programs programs, std::shared_ptr<ProcessRunner> runner)
    : m_programs(std::move(programs))
    , m_runner(std::move(runner))
{
}

} // namespace tandrel
