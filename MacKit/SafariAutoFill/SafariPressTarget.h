#pragma once

#include <QSet>
#include <QString>

namespace tandrel {

// What a press of Safari's AutoFill must land on.
enum class SafariPressTarget { field, button };

namespace SafariPress {

// The Accessibility roles an element under the press may have.
const QSet<QString>& roles(SafariPressTarget target);

} // namespace SafariPress

} // namespace tandrel
