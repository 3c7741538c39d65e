#pragma once

#include <QString>

namespace tandrel {

// The first `limit` characters as the person sees them (grapheme clusters), so a cut never splits
// an accented letter or an emoji; the whole text when it is not longer.
QString firstCharacters(const QString& text, int limit);

} // namespace tandrel
