#pragma once

#include "MacKit/AppControl/UIRecords.h"

#include <QString>

#include <optional>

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

    // The text with spaces and tabs trimmed from both ends; line breaks stay.
    static QString trimBlanks(const QString& text);

private:
    std::optional<QString> m_ownBundleId;
};

} // namespace tandrel
