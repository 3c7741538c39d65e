#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// The name this Mac goes by when it pairs.
struct CaptureName {
    // User-defaults key of the name the person chose; absent when none was chosen.
    static inline const QString key = QStringLiteral("td.capture.deviceName");
    static constexpr int overrideLimit = 40;

    // The chosen name (trimmed, cut to 40 user-perceived characters) when it is not blank, else the
    // system name (trimmed, not cut) when that is not blank, else "This Mac".
    static QString resolve(const std::optional<QString>& override, const std::optional<QString>& system);
};

} // namespace tandrel
