/*
 * Words the signed distance between two moments: its size in whole seconds picks a unit from a
 * table, and its sign picks the past or future phrase around the count.
 */
#include "TandrelDesign/Models/TandrelRelativeDate.h"

#include <QCoreApplication>

#include <array>
#include <cstdlib>

namespace TandrelRelativeDate {

namespace {

struct Unit {
    qint64 seconds;
    const char* one;
    const char* many;
};

// Largest unit first, because text() returns at the first one that fits; the 1 second entry at the
// end catches what is left.
constexpr std::array<Unit, 4> units { {
    { 86400, QT_TRANSLATE_NOOP("TandrelRelativeDate", "1 day"), QT_TRANSLATE_NOOP("TandrelRelativeDate", "%1 days") },
    { 3600, QT_TRANSLATE_NOOP("TandrelRelativeDate", "1 hour"), QT_TRANSLATE_NOOP("TandrelRelativeDate", "%1 hours") },
    { 60, QT_TRANSLATE_NOOP("TandrelRelativeDate", "1 minute"),
        QT_TRANSLATE_NOOP("TandrelRelativeDate", "%1 minutes") },
    { 1, QT_TRANSLATE_NOOP("TandrelRelativeDate", "1 second"), QT_TRANSLATE_NOOP("TandrelRelativeDate", "%1 seconds") },
} };

QString translated(const char* text)
{
    return QCoreApplication::translate("TandrelRelativeDate", text);
}

} // namespace

QString text(const QDateTime& moment, const QDateTime& now)
{
    // Positive when moment lies ahead of now. An invalid date on either side gives 0, which reads
    // "now".
    const qint64 seconds = now.secsTo(moment);
    const qint64 size = std::llabs(seconds);
    if (size < 1)
        return translated(QT_TRANSLATE_NOOP("TandrelRelativeDate", "now"));
    for (const Unit& unit : units) {
        if (size < unit.seconds)
            continue;
        // The remainder is dropped, not rounded: 7199 / 3600 is 1, so 7199 seconds ahead reads "in
        // 1 hour".
        const qint64 count = size / unit.seconds;
        const QString span = count == 1 ? translated(unit.one) : translated(unit.many).arg(count);
        return seconds > 0 ? translated(QT_TRANSLATE_NOOP("TandrelRelativeDate", "in %1")).arg(span)
                           : translated(QT_TRANSLATE_NOOP("TandrelRelativeDate", "%1 ago")).arg(span);
    }
    return {};
}

} // namespace TandrelRelativeDate
