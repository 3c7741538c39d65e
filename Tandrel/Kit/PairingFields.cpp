/*
 * Reduces free text to a pairing code by walking its upper-cased form one grapheme cluster at a
 * time.
 */
#include "Tandrel/Kit/PairingFields.h"

#include <QTextBoundaryFinder>

namespace tandrel {

QString PairingFields::normalize(const QString& text)
{
    const QString upper = text.toUpper();
    QString kept;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, upper);
    qsizetype start = 0;
    while (kept.size() < codeLength) {
        const qsizetype end = clusters.toNextBoundary();
        if (end < 0)
            break;
        // A precomposed "É" has length 1 but fails the range test; "E" plus a combining mark has
        // length 2.
        if (end - start == 1) {
            const QChar character = upper.at(start);
            if ((character >= u'A' && character <= u'Z') || (character >= u'0' && character <= u'9'))
                kept += character;
        }
        start = end;
    }
    return kept;
}

} // namespace tandrel
