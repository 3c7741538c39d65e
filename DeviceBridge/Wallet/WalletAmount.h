#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// The number and the currency of an amount as a payment reports it ("€12,50", "$1,234.56",
// "1.234,56 EUR"), whichever mark the country writes as its decimal point.
namespace WalletAmount {

struct Reading {
    std::optional<double> amount;
    std::optional<QString> currency;
};

inline constexpr int maxCurrencyCharacters = 8;

// Never fails: what cannot be read is left out.
Reading parse(const QString& text);

// To two decimal places, halves away from zero.
double cents(double amount);

} // namespace WalletAmount

} // namespace tandrel
