/*
 * Anchors the poster interface by defining its virtual destructor out of line.
 */
#include "DeviceBridge/Pipeline/DecisionPoster.h"

namespace tandrel {

DecisionPoster::~DecisionPoster() = default;

} // namespace tandrel
