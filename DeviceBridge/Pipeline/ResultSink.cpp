#include "DeviceBridge/Pipeline/ResultSink.h"

namespace tandrel {

ResultSink::~ResultSink() = default;

} // namespace tandrel
