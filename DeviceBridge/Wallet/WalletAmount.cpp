/*
 * Splits an amount text into a number and a currency in one pass, then decides which comma or dot
 * is the decimal mark. Digits and marks gather in one string, and everything else but blanks and
 * minus signs in the other. The currency has to be complete before the number is settled, because
 * it decides how a single dot is read.
 */
#include "DeviceBridge/Wallet/WalletAmount.h"

#include "DeviceBridge/Model/PerceivedText.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>

namespace tandrel::WalletAmount {

namespace {

// Exclusive bound on the size of an amount, whatever its sign; a number at or beyond it is left
// out.
constexpr double tooLarge = 1'000'000'000;

// Currencies written with a decimal point, where "1.234" is one and a bit, not a thousand and more.
bool dotDecimal(const QString& currency)
{
    // The codes from BHD on have three decimal places, so three digits after a dot are no sign of
    // thousands there.
    static const std::array<QStringView, 14> codes { u"USD", u"GBP", u"AUD", u"CAD", u"NZD", u"SGD", u"HKD",
        u"BHD", u"IQD", u"JOD", u"KWD", u"LYD", u"OMR", u"TND" };
    if (currency.isEmpty())
        return true;
    const QString upper = currency.toUpper();
    if (upper.contains(u'$') || upper.contains(u'£'))
        return true;
    return std::find(codes.begin(), codes.end(), QStringView(upper)) != codes.end();
}

bool isSpace(QStringView character)
{
    return std::all_of(character.begin(), character.end(), [](QChar c) { return c.isSpace(); });
}

// Leaves one decimal point, or none, in a text of digits, commas, dots and a leading minus.
QString settleDecimalMark(QString number, const QString& currency)
{
    const qsizetype commas = number.count(u',');
    const qsizetype dots = number.count(u'.');
    const auto following = [&](QChar mark) { return number.size() - 1 - number.lastIndexOf(mark); };
    if (commas == 0 && dots == 1) {
        // "1.234" with "EUR" becomes 1234, while with "USD" or no currency it stays 1.234; "12.50"
        // stays as it is in either case.
        if (following(u'.') == 3 && !dotDecimal(currency))
            number.remove(u'.');
    } else if (commas == 0 && dots > 1) {
        number.remove(u'.');
    } else if (commas == 1 && dots == 0) {
        const qsizetype after = following(u',');
        // One or two digits after a single comma are decimals, so "12,50" gives 12.50; otherwise
        // it parts thousands, so "1,234" gives 1234.
        if (after == 1 || after == 2)
            number.replace(u',', u'.');
        else
            number.remove(u',');
    } else if (commas > 1 && dots == 0) {
        number.remove(u',');
    } else if (commas > 0 && dots > 0) {
        // With both marks present the later one is the decimal mark: "1.234,56" and "1,234.56"
        // both give 1234.56.
        if (number.lastIndexOf(u',') > number.lastIndexOf(u'.')) {
            // The dots have to go first, or the decimal point made from the comma would be removed
            // with them.
            number.remove(u'.');
            number.replace(u',', u'.');
        } else {
            number.remove(u',');
        }
    }
    return number;
}

} // namespace

double cents(double amount)
{
    return std::round(amount * 100) / 100;
}

Reading parse(const QString& text)
{
    QString number;
    QString currency;
    bool digits = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary()) {
        const QStringView character = QStringView(text).sliced(start, end - start);
        const QChar first = character.front();
        if (character.size() == 1 && first >= u'0' && first <= u'9') {
            number.append(first);
            digits = true;
        } else if (character == u"," || character == u".") {
            number.append(first);
        } else if (character == u"-" || character == u"\u2212") {
            // A minus counts only before the first digit or mark; a later one is dropped and does
            // not join the currency.
            if (number.isEmpty())
                number.append(u'-');
        } else if (!isSpace(character)) {
            currency.append(character);
        }
    }

    Reading reading;
    // Set before the digit check, so a text without digits can still report its currency.
    if (!currency.isEmpty())
        reading.currency = PerceivedText::prefix(currency, maxCurrencyCharacters);
    if (!digits)
        return reading;
    bool ok = false;
    const double value = settleDecimalMark(number, currency).toDouble(&ok);
    if (ok && std::isfinite(value) && std::abs(value) < tooLarge)
        reading.amount = cents(value);
    return reading;
}

} // namespace tandrel::WalletAmount
