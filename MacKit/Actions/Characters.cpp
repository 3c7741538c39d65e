/*
 * Shortens text to a number of visible characters, walking grapheme boundaries only when the text
 * could be too long.
 */
#include "MacKit/Actions/Characters.h"

#include <QTextBoundaryFinder>

namespace tandrel {

QString firstCharacters(const QString& text, int limit)
{
    // size() counts UTF-16 units and each grapheme has at least one, so text this short can't
    // exceed the limit.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (count < limit && finder.toNextBoundary() != -1)
        ++count;
    return count < limit ? text : text.left(finder.position());
}

} // namespace tandrel
