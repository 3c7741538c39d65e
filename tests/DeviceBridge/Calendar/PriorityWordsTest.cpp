/*
 * Pins the mapping between priority numbers 0 to 9 and the words none, high, medium and low, in
 * both directions. Each test walks a table of cases; parsing starts from JSON text, so the JSON
 * type of a value matters as well as its content, and refusals are compared by their exact
 * message.
 */
#include "DeviceBridge/Calendar/PriorityWords.h"

#include "support/Refusal.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

std::optional<JSONValue> json(const char* text)
{
    return JSONValue::parse(QByteArrayView(text));
}

TEST(PriorityWords, ReadsNumbersAndWords)
{
    const struct {
        const char* value;
        std::optional<int> priority;
    } cases[] = {
        { "null", std::nullopt }, { "0", 0 }, { "9", 9 }, { "5.0", 5 }, { "3", 3 },
        { R"("none")", 0 }, { R"("HIGH")", 1 }, { R"("Medium")", 5 }, { R"("low")", 9 },
    };
    EXPECT_EQ(PriorityWords::parse(std::nullopt), std::nullopt);
    for (const auto& c : cases)
        EXPECT_EQ(PriorityWords::parse(json(c.value)), c.priority) << c.value;
}

TEST(PriorityWords, RefusesNumbersOffTheScaleApartFromOtherValues)
{
    // The JSON type picks the message: a number off the scale or with a fraction, such as 10 or
    // 4.5, gets this one, while other types and unknown words get the next. The string "5" is
    // therefore refused as a word.
    const char* const number = "\"priority\" is 0 (none) to 9, or none, low, medium or high.";
    const char* const word = "\"priority\" is none, low, medium or high (or 0 to 9).";
    const struct {
        const char* value;
        const char* message;
    } cases[] = {
        { "10", number }, { "-1", number }, { "4.5", number },
        { "true", word }, { R"("urgent")", word }, { R"("5")", word }, { "[1]", word }, { "{}", word },
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { PriorityWords::parse(json(c.value)); }), invalidInput(c.message)) << c.value;
}

TEST(PriorityWords, WordsEveryNumber)
{
    const struct {
        qint64 priority;
        const char* word;
    } cases[] = {
        { 0, "none" }, { 1, "high" }, { 4, "high" }, { 5, "medium" }, { 6, "low" }, { 9, "low" }, { 10, "none" }, { -1, "none" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PriorityWords::word(c.priority).toStdString(), c.word) << c.priority;
}

} // namespace
