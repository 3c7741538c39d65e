/*
 * Anchors the sink interface by defining its virtual destructor out of line.
 */
#include "DeviceBridge/Pipeline/ActivitySink.h"

namespace tandrel {

ActivitySink::~ActivitySink() = default;

} // namespace tandrel
