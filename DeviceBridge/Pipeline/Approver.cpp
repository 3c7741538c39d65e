/*
 * Anchors the approver interface by defining its virtual destructor out of line.
 */
#include "DeviceBridge/Pipeline/Approver.h"

namespace tandrel {

Approver::~Approver() = default;

} // namespace tandrel
