#pragma once

#include <QStringView>

namespace tandrel {

// Orders texts by Unicode code points, where QString's own order is UTF-16's: the two differ for a
// character beyond U+FFFF (a surrogate pair) against one from U+E000 to U+FFFF.
namespace CodePointOrder {

// Negative, zero or positive, as a comes before, equals or comes after b.
int compare(QStringView a, QStringView b);
inline bool less(QStringView a, QStringView b)
{
    return compare(a, b) < 0;
}

} // namespace CodePointOrder

} // namespace tandrel
