#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// A running application as the Mac actions list it.
struct RunningApp {
    QString name;
    std::optional<QString> bundleId;
    bool scriptable = false;
    bool frontmost = false;

    bool operator==(const RunningApp&) const = default;
};

} // namespace tandrel
