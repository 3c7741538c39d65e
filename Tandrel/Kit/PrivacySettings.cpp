/*
 * Builds the System Settings address of a privacy pane and hands it to the URL opener.
 */
#include "Tandrel/Kit/PrivacySettings.h"

#include "Platform/UrlOpener.h"

#include <QUrl>

namespace tandrel {

namespace {

QString anchor(PrivacyPane pane)
{
    switch (pane) {
    case PrivacyPane::accessibility:
        return QStringLiteral("Privacy_Accessibility");
    case PrivacyPane::screenCapture:
        return QStringLiteral("Privacy_ScreenCapture");
    case PrivacyPane::automation:
        return QStringLiteral("Privacy_Automation");
    // Breaks out to the final return, so the function still returns a value after the switch,
    // which has no default.
    case PrivacyPane::allFiles:
        break;
    }
    return QStringLiteral("Privacy_AllFiles");
}

} // namespace

QString privacySettingsAddress(PrivacyPane pane)
{
    return QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor(pane);
}

void openPrivacySettings(UrlOpener& opener, PrivacyPane pane)
{
    // Strict mode rejects a malformed address instead of repairing it, and nothing is opened then.
    const QUrl url(privacySettingsAddress(pane), QUrl::StrictMode);
    if (!url.isValid())
        return;
    opener.open(url, UrlOpener::Mode::ordinary);
}

} // namespace tandrel
