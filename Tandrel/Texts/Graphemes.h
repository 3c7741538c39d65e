#pragma once

#include <QString>

namespace tandrel {

// The first `limit` user-perceived characters (grapheme clusters) of a text; the whole text when it
// has no more than that.
QString graphemePrefix(const QString& text, int limit);

} // namespace tandrel
