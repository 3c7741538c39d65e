#pragma once

#include <QString>

namespace tandrel {

// Limits in the wording count user-perceived characters (a letter with its combining marks, an emoji
// with its modifiers), and a cut never splits one.
namespace CharacterCut {

qsizetype count(const QString& text);
// The first `limit` characters, or the whole text when it has no more.
QString first(const QString& text, qsizetype limit);
// The first `limit` characters followed by "…" when the text has more; the whole text otherwise.
QString marked(const QString& text, qsizetype limit);

} // namespace CharacterCut

} // namespace tandrel
