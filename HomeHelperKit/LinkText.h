#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// The parts of a link as written: a URL class would lower-case the host and percent-decode the
// fragment, where the helper's links count the fragment's letters exactly.
struct LinkText {
    QString scheme; // lower-cased; empty when the text has none
    std::optional<QString> host; // lower-cased; none without "//"
    std::optional<QString> fragment; // after the first "#", exactly as written

    static LinkText split(const QString& text);
};

} // namespace tandrel
