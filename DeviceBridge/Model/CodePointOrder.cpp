#include "DeviceBridge/Model/CodePointOrder.h"

#include <algorithm>

namespace tandrel::CodePointOrder {

namespace {

// Moves the surrogates above U+E000..U+FFFF so that code units compare as code points do: a
// surrogate pair stands for a character above every unit that is not a surrogate.
char16_t rank(char16_t unit)
{
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

} // namespace

int compare(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = rank(a[i].unicode());
        const char16_t y = rank(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace tandrel::CodePointOrder
