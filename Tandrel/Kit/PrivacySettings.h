#pragma once

#include <QString>

namespace tandrel {

class UrlOpener;

// The Privacy & Security panes of System Settings the windows send the person to.
enum class PrivacyPane { accessibility, screenCapture, automation, allFiles };

// The pane's address: the security preference followed directly by the pane's anchor.
QString privacySettingsAddress(PrivacyPane pane);
// Opens System Settings at the pane. An address that does not open leaves everything as it was.
void openPrivacySettings(UrlOpener& opener, PrivacyPane pane);

} // namespace tandrel
