#pragma once

#include "MacKit/AppControl/UIRecords.h"

#include <QString>

#include <optional>
#include <vector>

namespace tandrel {

// Which apps the AI agent may read, picture and act on through app control, and the static tests of
// reading and acting. Password, payment, security, settings and command-running apps, and this app
// itself, are refused whatever the person allowed.
class UIGuard {
public:
    explicit UIGuard(std::optional<QString> ownBundleId = std::nullopt);

    // The text that refuses the app; none when it may be controlled.
    std::optional<QString> refusal(const UIApp& app) const;

    static bool isBrowser(const UIApp& app);
    // A system sheet of Apple Pay, passkeys, Touch ID or sign-in.
    static bool isAppleSheet(const UIApp& app);
    // A secure text field, by its role or subrole.
    static bool isSecure(const QString& role, const std::optional<QString>& subrole);

    // Input within this many seconds means the person is using the app in front.
    static constexpr double takenWithinSeconds = 120;
    // How long an act waits for the person to stop, in steps of half a second.
    static constexpr double actWaitSeconds = 5;

    // Whether the texts read like a consequential action: send, delete, buy, unlock and the like, in
    // whole words.
    static bool isConsequential(const std::vector<std::optional<QString>>& texts);
    static QString inUse(const QString& appName);
    static QString noMenuInBackground(const QString& appName);

    // The text with spaces and tabs trimmed from both ends; line breaks stay.
    static QString trimBlanks(const QString& text);

private:
    std::optional<QString> m_ownBundleId;
};

} // namespace tandrel
