#pragma once

#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>

namespace tandrel {

// Whether a contact answers a search: every word of the query somewhere in its names, organization
// or e-mail addresses, in any letter case and with or without accents; or else the query's digits
// in one of its phone numbers.
namespace ContactMatch {

// What the search looks at of one contact.
struct Card {
    QStringList names; // display, given, family, middle name and nickname, empty ones included
    std::optional<QString> organization;
    QStringList emails;
    QStringList phones; // as written
};

// The characters of a text that are numerals, in order.
using Numerals = QVarLengthArray<char32_t, 64>;

// A query read once for a search over many cards.
class Query {
public:
    explicit Query(const QString& query);
    bool matches(const Card& card) const;

private:
    bool matchesWords(const Card& card) const;
    bool matchesPhones(const Card& card) const;

    bool m_everything = false;
    QStringList m_words; // folded
    Numerals m_digits; // empty when the query is not a phone number
};

bool matches(const Card& card, const QString& query);

// The text with its canonical decomposition, without its non-spacing marks, under full case folding
// and no locale: "Straße" and "STRASSE" both give "strasse", "José" gives "jose".
QString fold(const QString& text);

} // namespace ContactMatch

} // namespace tandrel
