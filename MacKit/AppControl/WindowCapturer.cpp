/*
 * Gives the abstract capturer's virtual destructor its single out-of-line definition.
 */
#include "MacKit/AppControl/WindowCapturer.h"

namespace tandrel {

WindowCapturer::~WindowCapturer() = default;

} // namespace tandrel
