#include "DeviceBridge/Contacts/ContactMatch.h"

#include <unicode/stringoptions.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace tandrel::ContactMatch {

namespace {

constexpr qsizetype minPhoneDigits = 3;

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether the folded word is in the text once that is folded. ASCII text, which folds to its lower
// case, is searched in place: a folded word holds only characters that fold to themselves, so Qt's
// simple case-insensitive search finds exactly the same places, without folding a copy.
bool containsFolded(const QString& text, const QString& word)
{
    if (isAscii(text))
        return text.contains(word, Qt::CaseInsensitive);
    return fold(text).contains(word);
}

Numerals numerals(QStringView text)
{
    Numerals found;
    for (const char32_t point : text.toUcs4()) {
        if (QChar::isNumber(point))
            found.append(point);
    }
    return found;
}

bool isPhoneMark(QChar c)
{
    return c == u' ' || c == u'+' || c == u'-' || c == u'(' || c == u')' || c == u'.';
}

// The query's numerals when, punctuation of a phone number aside, it is made of nothing else and has
// enough of them to be worth a look; otherwise empty.
Numerals phoneDigits(const QString& query)
{
    QString rest;
    for (const QChar c : query) {
        if (!isPhoneMark(c))
            rest.append(c);
    }
    const Numerals digits = numerals(rest);
    if (digits.size() < minPhoneDigits || rest.toUcs4().size() != digits.size())
        return {};
    return digits;
}

} // namespace

QString fold(const QString& text)
{
    if (isAscii(text))
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const char32_t point : decomposed.toUcs4()) {
        if (QChar::category(point) != QChar::Mark_NonSpacing)
            bare.append(QStringView(QChar::fromUcs4(point)));
    }
    // Full folding may lengthen the text ("ß" gives "ss"); the first call says by how much.
    QString folded(bare.size(), Qt::Uninitialized);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), int32_t(folded.size()),
            reinterpret_cast<const UChar*>(bare.constData()), int32_t(bare.size()), U_FOLD_CASE_DEFAULT, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            folded.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return bare.toCaseFolded();
        folded.resize(length);
        return folded;
    }
}

Query::Query(const QString& query)
{
    const QString folded = fold(query.trimmed());
    m_everything = folded.isEmpty();
    m_words = folded.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_digits = phoneDigits(query);
}

bool Query::matches(const Card& card) const
{
    return m_everything || matchesWords(card) || matchesPhones(card);
}

bool Query::matchesWords(const Card& card) const
{
    const QString organization = card.organization.value_or(QString());
    return std::all_of(m_words.cbegin(), m_words.cend(), [&](const QString& word) {
        const auto inText = [&](const QString& text) { return containsFolded(text, word); };
        return inText(organization) || std::any_of(card.names.cbegin(), card.names.cend(), inText)
            || std::any_of(card.emails.cbegin(), card.emails.cend(), inText);
    });
}

bool Query::matchesPhones(const Card& card) const
{
    if (m_digits.isEmpty())
        return false;
    return std::any_of(card.phones.cbegin(), card.phones.cend(), [&](const QString& phone) {
        const Numerals digits = numerals(phone);
        return std::search(digits.cbegin(), digits.cend(), m_digits.cbegin(), m_digits.cend()) != digits.cend();
    });
}

bool matches(const Card& card, const QString& query)
{
    return Query(query).matches(card);
}

} // namespace tandrel::ContactMatch
