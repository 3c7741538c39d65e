#pragma once

namespace tandrel {

// Brings the app forward: raises and activates each of its shown windows.
void activateApp();

} // namespace tandrel
