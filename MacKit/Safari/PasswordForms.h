#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tandrel {

// The password as text: its bytes read as UTF-8, none when they are not valid UTF-8. A validating
// decoder: a lenient one would turn a broken byte into U+FFFD and call it text.
std::optional<QString> utf8Text(const QByteArray& bytes);

// The text encoded for a request body of the content type (already lower-case): percent-encoded
// for a form, escaped as inside a JSON string for JSON, unchanged otherwise.
QString bodyEncoded(const QString& text, const QString& contentType);

// The texts under which a password may come back in a web answer, each once, longest first, none of
// 3 characters or fewer.
QStringList passwordForms(const QByteArray& secret);

// The text with every occurrence of each form, taken in order, replaced by "[password]", ignoring
// letter case through full case folding, so that an "ß" of the form also matches "SS".
QString withoutForms(const QString& text, const QStringList& forms);
// The same for one form.
QString withoutFormIgnoringCase(const QString& text, const QString& form);

// Finds one password in a text however a web page or a server wrote it: as a sequence of its
// characters in which each may stand as itself or in any common encoding (percent-encoded UTF-8 in
// either case, "+" for a blank, a decimal, hexadecimal or named HTML character reference, a JSON
// escape with \uXXXX and surrogate pairs), in any mix and ignoring case; and whole as the Base64 of
// its bytes, as its UTF-8 bytes read as Latin-1, and as each extra form it is given. Real encoders
// mix, so whole-string encodings alone would miss most of them. A match of 3 characters or fewer is
// left alone, so that a short password does not take common letters out of a text.
// Built once per password; every search is linear in the text.
class PasswordMatcher {
public:
    explicit PasswordMatcher(const QByteArray& secret, const QStringList& extraForms = {});
    ~PasswordMatcher();
    PasswordMatcher(PasswordMatcher&&) noexcept;
    PasswordMatcher& operator=(PasswordMatcher&&) noexcept;

    bool foundIn(const QString& text) const;
    // The text with every match replaced by "[password]".
    QString cleaned(const QString& text) const;
    // The first `cut` code units of the text, cleaned as part of the whole: a match across the cut is
    // kept as one "[password]", and a tail that could begin a match the cut leaves unfinished is
    // dropped. The whole text cleaned when it has no more than `cut` units.
    QString cleanedPrefix(const QString& text, qsizetype cut) const;
    // The most UTF-8 bytes one match can span: the text to keep after a cut so that a match begun
    // before it is still seen whole.
    qsizetype longestMatchBytes() const;

private:
    struct Pattern;
    struct Scan;
    Scan scan(const QString& text, qsizetype cut, bool firstOnly) const;

    std::vector<Pattern> m_patterns;
    qsizetype m_states = 0;
    qsizetype m_longestMatchBytes = 0;
};

} // namespace tandrel
