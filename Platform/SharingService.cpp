/*
 * Offers no AirDrop service: the factory answers null, which callers must check for.
 */
#include "Platform/SharingService.h"

namespace tandrel {

std::shared_ptr<SharingService> SharingService::airDrop()
{
    return nullptr;
}

} // namespace tandrel
