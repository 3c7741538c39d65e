/*
 * Collects one phrase for each recognised argument, in a fixed order, and joins them with commas.
 * An argument that is missing or of the wrong JSON type is passed over, so it cannot spoil the
 * rest of the line.
 */
#include "DeviceBridge/Wording/TVWords.h"

#include "DeviceBridge/Model/PerceivedText.h"

#include <QStringList>

#include <cmath>

namespace tandrel::TVWords {

namespace {

constexpr qsizetype inputNameLimit = 60;

const JSONValue* member(const JSONObject& args, const char* key)
{
    const auto found = args.find(QString::fromLatin1(key));
    return found == args.end() ? nullptr : &found->second;
}

// Truncated toward zero; a value beyond the 64-bit range (or NaN) counts as one step.
long long wholeSteps(double steps)
{
    // Any comparison with NaN is false, so the negated test catches it too. The bound lies just
    // under 2^63, about 9.22e18, which keeps the cast below within range.
    if (!(std::abs(steps) < 9.2e18))
        return 1;
    return static_cast<long long>(steps);
}

} // namespace

QString summary(const JSONObject& args)
{
    QStringList phrases;
    if (const auto* power = member(args, "power"); power && power->isBool())
        phrases.append(*power->boolValue() ? QStringLiteral("turn on") : QStringLiteral("turn off"));
    if (const auto* input = member(args, "input"); input && input->isString())
        phrases.append(QStringLiteral("input “%1”").arg(PerceivedText::prefix(*input->string(), inputNameLimit)));
    // "steps" counts only together with "volume"; alone it adds no phrase.
    if (const auto* volume = member(args, "volume"); volume && volume->isString()) {
        QString phrase = QStringLiteral("volume ") + *volume->string();
        const auto* steps = member(args, "steps");
        const long long count = steps && steps->isNumber() ? wholeSteps(*steps->doubleValue()) : 1;
        // The multiplier starts at two whole steps: 2.9 shows ×2, while 1.9, 0 and negative
        // numbers show none.
        if (count >= 2)
            phrase += QStringLiteral(" ×") + QString::number(count);
        phrases.append(phrase);
    }
    if (const auto* mute = member(args, "mute"); mute && mute->isBool())
        phrases.append(*mute->boolValue() ? QStringLiteral("mute") : QStringLiteral("unmute"));
    if (const auto* media = member(args, "media"); media && media->isString())
        phrases.append(*media->string());
    // Underscores become spaces in a copy, since the arguments are const.
    if (const auto* key = member(args, "key"); key && key->isString())
        phrases.append(QStringLiteral("press ") + QString(*key->string()).replace(u'_', u' '));
    return phrases.isEmpty() ? QStringLiteral("no change") : phrases.join(QStringLiteral(", "));
}

} // namespace tandrel::TVWords
