#pragma once

#include <QString>

namespace tandrel {

// Limits on texts people read count user-perceived characters (grapheme clusters): a letter with its
// combining marks, or an emoji sequence joined with ZWJ, is one character and is never split.
namespace PerceivedText {

qsizetype count(const QString& text);
// The first `limit` characters (all of the text when it is shorter; none for a limit of 0 or less).
QString prefix(const QString& text, qsizetype limit);
// The text unchanged when it has at most `limit` characters, else its first `limit` and "…".
QString cut(const QString& text, qsizetype limit);

inline constexpr char16_t ellipsis = u'\u2026';

} // namespace PerceivedText

} // namespace tandrel
