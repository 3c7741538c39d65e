#include "DeviceBridge/Wording/CharacterCut.h"

#include <QTextBoundaryFinder>

namespace tandrel::CharacterCut {

namespace {

// The end of the first `limit` characters, or -1 when the text has no more than that.
qsizetype endOfFirst(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return -1; // each character is at least one code unit
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == limit)
            return finder.position() < text.size() ? finder.position() : -1;
    }
    return -1;
}

} // namespace

qsizetype count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() != -1)
        ++seen;
    return seen;
}

QString first(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    const qsizetype end = endOfFirst(text, limit);
    return end < 0 ? text : text.left(end);
}

QString marked(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return text.isEmpty() ? text : QStringLiteral("…");
    const qsizetype end = endOfFirst(text, limit);
    return end < 0 ? text : text.left(end) + QStringLiteral("…");
}

} // namespace tandrel::CharacterCut
