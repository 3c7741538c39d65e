/*
 * Prepares and compares device names, so that stray spaces at the ends or different capitals do
 * not keep a name from matching.
 */
#include "MacBridge/AppleTV/AppleTVDevice.h"

namespace tandrel::AppleTVNames {

namespace {

// Tab needs its own test: Unicode files it under control characters, not space separators.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

} // namespace

QString trimmed(const QString& name)
{
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && isBlank(name[start]))
        ++start;
    while (end > start && isBlank(name[end - 1]))
        --end;
    return name.mid(start, end - start);
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace tandrel::AppleTVNames
