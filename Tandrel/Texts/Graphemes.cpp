#include "Tandrel/Texts/Graphemes.h"

#include <QTextBoundaryFinder>

namespace tandrel {

QString graphemePrefix(const QString& text, int limit)
{
    // Fewer code units than the limit cannot hold more clusters than the limit.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++clusters == limit)
            return text.left(finder.position());
    }
    return text;
}

} // namespace tandrel
