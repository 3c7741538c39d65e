/*
 * Maps between priority numbers and their words, though not as exact inverses: word gives "high"
 * for 3, and parse reads "high" back as 1, so sending the word in place of the number can change a
 * stored priority.
 */
#include "DeviceBridge/Calendar/PriorityWords.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/WholeNumber.h"

namespace tandrel::PriorityWords {

std::optional<int> parse(const std::optional<JSONValue>& value)
{
    if (!value || value->isNull())
        return std::nullopt;
    if (const auto number = value->doubleValue()) {
        const auto whole = WholeNumber::exact(*number);
        // The range is checked before the value is narrowed to int, so a huge number is refused
        // and can't wrap into 0 to 9.
        if (!whole || *whole < 0 || *whole > 9)
            throw ExecutorError(QStringLiteral("\"priority\" is 0 (none) to 9, or none, low, medium or high."),
                ErrorCode::invalidInput);
        return int(*whole);
    }
    if (const auto* text = value->string()) {
        const QString word = text->toLower();
        if (word == u"none")
            return 0;
        if (word == u"high")
            return 1;
        if (word == u"medium")
            return 5;
        if (word == u"low")
            return 9;
    }
    throw ExecutorError(QStringLiteral("\"priority\" is none, low, medium or high (or 0 to 9)."), ErrorCode::invalidInput);
}

QString word(qint64 priority)
{
    if (priority >= 1 && priority <= 4)
        return QStringLiteral("high");
    if (priority == 5)
        return QStringLiteral("medium");
    if (priority >= 6 && priority <= 9)
        return QStringLiteral("low");
    // Takes in 0 and also numbers outside the scale, so a stray stored value still gets a word.
    return QStringLiteral("none");
}

} // namespace tandrel::PriorityWords
