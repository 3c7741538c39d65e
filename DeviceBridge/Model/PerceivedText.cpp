#include "DeviceBridge/Model/PerceivedText.h"

#include <QTextBoundaryFinder>

namespace tandrel::PerceivedText {

namespace {

// The UTF-16 length of the first `limit` characters, or -1 when the text has no more than that.
qsizetype endOfFirst(const QString& text, qsizetype limit)
{
    if (limit == 0)
        return text.isEmpty() ? -1 : 0;
    if (text.size() <= limit)
        return -1; // every character takes at least one code unit
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (++seen == limit)
            return at < text.size() ? at : -1;
    }
    return -1;
}

} // namespace

qsizetype count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1)
        ++characters;
    return characters;
}

QString prefix(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    const qsizetype end = endOfFirst(text, limit);
    return end < 0 ? text : text.left(end);
}

QString cut(const QString& text, qsizetype limit)
{
    if (limit < 0)
        limit = 0;
    const qsizetype end = endOfFirst(text, limit);
    return end < 0 ? text : text.left(end) + QChar(ellipsis);
}

} // namespace tandrel::PerceivedText
