/*
 * Checks how WalletAmount::parse splits a written amount into a number and a currency text, either
 * of which may be absent without the other.
 */
#include "DeviceBridge/Wallet/WalletAmount.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tandrel;

namespace {

struct Case {
    const char* name;
    const char16_t* text;
    std::optional<double> amount;
    const char16_t* currency; // none when null
};

// A lone mark with three digits after it is the hard case: "1.234 €" groups to 1234, but "$1.234"
// and a bare "1.234" are decimals rounded to 1.23, while "12,345" groups. With both marks present,
// the later one is the decimal point.
TEST(WalletAmountTest, ReadsTheNumberAndCurrencyWhicheverMarkIsTheDecimalPoint)
{
    const Case cases[] = {
        { "comma decimal", u"€12,50", 12.5, u"€" },
        { "dots group, comma decimal", u"1.234,56 EUR", 1234.56, u"EUR" },
        { "commas group, dot decimal", u"$1,234.56", 1234.56, u"$" },
        { "dot groups thousands for a comma currency", u"1.234 €", 1234, u"€" },
        { "dot is decimal for a dollar", u"$1.234", 1.23, u"$" },
        { "dot is decimal with no currency", u"1.234", 1.23, nullptr },
        { "comma with three after groups", u"12,345", 12345, nullptr },
        { "minus and pound", u"-£5.00", -5, u"£" },
        { "no digits", u"Free", std::nullopt, u"Free" },
        { "a billion is too much", u"1.000.000.000", std::nullopt, nullptr },
        { "empty", u"", std::nullopt, nullptr },
        { "minus sign, later hyphen dropped", u"\u22125-3", -53, nullptr },
        { "hyphen after a digit dropped", u"5-3", 53, nullptr },
        { "other script digits go to the currency", u"\u0665\u0660 USD", std::nullopt, u"\u0665\u0660USD" },
        { "just under a billion", u"$999,999,999.99", 999999999.99, u"$" },
        { "a billion refused", u"$1,000,000,000", std::nullopt, u"$" },
        { "half a cent rounds away from zero", u"0.125", 0.13, nullptr },
        { "negative half a cent too", u"-0.125", -0.13, nullptr },
        { "dot-decimal code in lower case", u"1.234 usd", 1.23, u"usd" },
        { "comma with one after", u"3,5", 3.5, nullptr },
        { "many commas group", u"1,234,567", 1234567, nullptr },
        { "currency text cut to eight", u"12 ABCDEFGHIJ", 12, u"ABCDEFGH" },
        { "two marks, comma last", u"1.234.567,8", 1234567.8, nullptr },
    };
    for (const Case& c : cases) {
        // A refused number doesn't lose the currency: "$1,000,000,000" gives no amount but still
        // "$".
        const auto reading = WalletAmount::parse(QString::fromUtf16(c.text));
        // Compares doubles exactly, which works because the result is rounded to cents. 0.125 has
        // an exact binary form, so it is a true tie and 0.13 shows the rounding direction.
        EXPECT_EQ(reading.amount, c.amount) << c.name;
        const auto currency = c.currency ? std::optional(QString::fromUtf16(c.currency)) : std::nullopt;
        EXPECT_EQ(reading.currency, currency) << c.name;
    }
}

} // namespace
