#include "Platform/UnavailablePasskeyCeremony.h"

namespace tandrel {

QCoro::Task<PasskeyCeremony::Answer> UnavailablePasskeyCeremony::perform(Request)
{
    throw PasskeyCeremonyError(PasskeyCeremonyError::Failed);
    co_return Answer {};
}

} // namespace tandrel
