/*
 * Defines the capture interface's virtual destructor out of line, in one place.
 */
#include "Platform/ScreenCapture.h"

namespace tandrel {

ScreenCapture::~ScreenCapture() = default;

} // namespace tandrel
