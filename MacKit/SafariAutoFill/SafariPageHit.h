#pragma once

#include "MacKit/SafariAutoFill/SafariPressTarget.h"

#include <QString>

#include <optional>
#include <vector>

namespace tandrel {

// A position on the screen in points, from the top-left corner of the main display.
struct ScreenPoint {
    double x = 0;
    double y = 0;

    bool operator==(const ScreenPoint&) const = default;
};

// What lies under a point that a press of Safari's AutoFill would land on.
struct SafariPageHit {
    bool inFrontWindow = false;
    // The address of every web area around the element, innermost first; none where it can't be read.
    std::vector<std::optional<QString>> webAreaURLs;
    QString role; // empty when it can't be read

    bool operator==(const SafariPageHit&) const = default;

    // Why the press must not happen, or none: it must land in Safari's front window, inside exactly
    // one web area of the approved origin, on an element of the target's roles.
    std::optional<QString> refusal(const QString& origin, SafariPressTarget target) const;
};

} // namespace tandrel
