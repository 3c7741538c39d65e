#include "Platform/Accessibility.h"

namespace tandrel {

AXObject::~AXObject() = default;

Accessibility::~Accessibility() = default;

} // namespace tandrel
