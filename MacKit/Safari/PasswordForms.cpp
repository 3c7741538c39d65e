/*
 * Writes a secret in the encodings that web pages and requests use, and finds or replaces those
 * writings in text. There are two ways to clean: passwordForms lists whole spellings that
 * withoutForms replaces one after another, while PasswordMatcher reads a text once and lets each
 * character of the password come in an encoding of its own. Both compare in full case folding. The
 * token functions decode one character at a place for the matcher's scan, and encodingsOf goes the
 * other way, so that a text cut off inside an encoding is recognised too.
 */
#include "MacKit/Safari/PasswordForms.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QLatin1StringView>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString replacement = u"[password]"_s;

// Letters, marks and digits of any script stay as they are in a form body, judged per code point.
bool keptInForm(char32_t codePoint)
{
    if (codePoint == U'-' || codePoint == U'.' || codePoint == U'_' || codePoint == U'~')
        return true;
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// None when the text holds a lone surrogate, which has no UTF-8 form.
std::optional<QString> percentEncoded(const QString& text)
{
    // Goes by whole code points, because half of a surrogate pair has no UTF-8 bytes of its own.
    // "a €" becomes "a%20%E2%82%AC": the letter is kept, the space gives one byte and the euro
    // sign three.
    QString encoded;
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text[i];
        qsizetype length = 1;
        char32_t codePoint = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, text[i + 1]);
            length = 2;
        } else if (unit.isSurrogate()) {
            return std::nullopt;
        }
        const QString piece = text.mid(i, length);
        if (keptInForm(codePoint)) {
            encoded += piece;
        } else {
            // The cast to quint8 matters where char is signed: byte 0xE2 would otherwise be
            // written as a negative number. Padding gives a line feed its two digits, "%0A".
            for (const char byte : piece.toUtf8())
                encoded += u'%' + QString::number(quint8(byte), 16).toUpper().rightJustified(2, u'0');
        }
        i += length;
    }
    return encoded;
}

QString jsonEscaped(const QString& text)
{
    // The serializer returns a quoted JSON string, so the first and last characters are dropped to
    // leave only the escaped inside.
    const QString quoted = JSCompatibleJSON::stringify(JSONValue(text));
    return quoted.mid(1, quoted.size() - 2);
}

// The caller chooses how an apostrophe is written, since it has several common spellings and
// passwordForms needs one form for each.
QString htmlEscaped(const QString& text, const QString& apostrophe)
{
    QString escaped;
    for (const QChar unit : text) {
        switch (unit.unicode()) {
        case u'&':
            escaped += u"&amp;"_s;
            break;
        case u'<':
            escaped += u"&lt;"_s;
            break;
        case u'>':
            escaped += u"&gt;"_s;
            break;
        case u'"':
            escaped += u"&quot;"_s;
            break;
        case u'\'':
            escaped += apostrophe;
            break;
        default:
            escaped += unit;
        }
    }
    return escaped;
}

QString numericEntities(const QString& text, int base)
{
    // Going through UCS-4 gives a character outside the 16-bit range one entity: U+1F600 becomes
    // "&#128512;" and not two entities for its surrogates.
    QString entities;
    for (const char32_t codePoint : text.toUcs4())
        entities += (base == 16 ? u"&#x"_s : u"&#"_s) + QString::number(codePoint, base) + u';';
    return entities;
}

// A text in full case folding, with where each folded code unit came from: `from[i]` is the start of
// the original code point whose fold holds unit i, and `starts[i]` says whether unit i begins that
// fold. One more entry closes both lists, so a match can end at the text's end.
struct Folded {
    // For "aß" the text is "ass", `from` is 0, 1, 1, 2 and `starts` is true, true, false, true.
    // The last entry of each belongs to the text's end.
    QString text;
    QList<qsizetype> from;
    QList<bool> starts;

    explicit Folded(const QString& original)
    {
        text.reserve(original.size());
        from.reserve(original.size() + 1);
        starts.reserve(original.size() + 1);
        for (qsizetype i = 0; i < original.size();) {
            // A surrogate without its partner counts as one unit, so the walk gets past malformed
            // text without reading beyond the end.
            const qsizetype length = original[i].isHighSurrogate() && i + 1 < original.size() && original[i + 1].isLowSurrogate() ? 2 : 1;
            const QChar unit = original[i];
            QString folded;
            if (unit.unicode() < 0x80)
                folded = unit.toLower();
            else
                // Upper case first: "ß" becomes "SS" there, so both fold to "ss".
                folded = original.mid(i, length).toUpper().toLower();
            for (qsizetype j = 0; j < folded.size(); ++j) {
                from.append(i);
                starts.append(j == 0);
            }
            text += folded;
            i += length;
        }
        from.append(original.size());
        starts.append(true);
    }
};


// HTML's named character references, sorted by name (byte order) for a binary search.
struct NamedReference {
    const char* name;
    char32_t codePoint;
};
// Capitals sort before small letters, and "Alpha" and "alpha" are different characters. An entry
// out of order could be missed by the search in namedReference, and a name longer than 8
// characters would not be read by referenceToken.
constexpr NamedReference namedReferences[] = {
    { "AElig", 0xC6 }, { "AMP", 0x26 }, { "Aacute", 0xC1 }, { "Acirc", 0xC2 }, { "Agrave", 0xC0 }, { "Alpha", 0x391 },
    { "Aring", 0xC5 }, { "Atilde", 0xC3 }, { "Auml", 0xC4 }, { "Beta", 0x392 }, { "Ccedil", 0xC7 }, { "Chi", 0x3A7 },
    { "Dagger", 0x2021 }, { "Delta", 0x394 }, { "ETH", 0xD0 }, { "Eacute", 0xC9 }, { "Ecirc", 0xCA },
    { "Egrave", 0xC8 }, { "Epsilon", 0x395 }, { "Eta", 0x397 }, { "Euml", 0xCB }, { "GT", 0x3E }, { "Gamma", 0x393 },
    { "Iacute", 0xCD }, { "Icirc", 0xCE }, { "Igrave", 0xCC }, { "Iota", 0x399 }, { "Iuml", 0xCF },
    { "Kappa", 0x39A }, { "LT", 0x3C }, { "Lambda", 0x39B }, { "Mu", 0x39C }, { "Ntilde", 0xD1 }, { "Nu", 0x39D },
    { "OElig", 0x152 }, { "Oacute", 0xD3 }, { "Ocirc", 0xD4 }, { "Ograve", 0xD2 }, { "Omega", 0x3A9 },
    { "Omicron", 0x39F }, { "Oslash", 0xD8 }, { "Otilde", 0xD5 }, { "Ouml", 0xD6 }, { "Phi", 0x3A6 }, { "Pi", 0x3A0 },
    { "Prime", 0x2033 }, { "Psi", 0x3A8 }, { "QUOT", 0x22 }, { "Rho", 0x3A1 }, { "Scaron", 0x160 },
    { "Sigma", 0x3A3 }, { "THORN", 0xDE }, { "Tau", 0x3A4 }, { "Theta", 0x398 }, { "Uacute", 0xDA },
    { "Ucirc", 0xDB }, { "Ugrave", 0xD9 }, { "Upsilon", 0x3A5 }, { "Uuml", 0xDC }, { "Xi", 0x39E },
    { "Yacute", 0xDD }, { "Yuml", 0x178 }, { "Zeta", 0x396 }, { "aacute", 0xE1 }, { "acirc", 0xE2 },
    { "acute", 0xB4 }, { "aelig", 0xE6 }, { "agrave", 0xE0 }, { "alefsym", 0x2135 }, { "alpha", 0x3B1 },
    { "amp", 0x26 }, { "and", 0x2227 }, { "ang", 0x2220 }, { "apos", 0x27 }, { "aring", 0xE5 }, { "asymp", 0x2248 },
    { "atilde", 0xE3 }, { "auml", 0xE4 }, { "bdquo", 0x201E }, { "beta", 0x3B2 }, { "brvbar", 0xA6 },
    { "bull", 0x2022 }, { "cap", 0x2229 }, { "ccedil", 0xE7 }, { "cedil", 0xB8 }, { "cent", 0xA2 }, { "chi", 0x3C7 },
    { "circ", 0x2C6 }, { "clubs", 0x2663 }, { "cong", 0x2245 }, { "copy", 0xA9 }, { "crarr", 0x21B5 },
    { "cup", 0x222A }, { "curren", 0xA4 }, { "dArr", 0x21D3 }, { "dagger", 0x2020 }, { "darr", 0x2193 },
    { "deg", 0xB0 }, { "delta", 0x3B4 }, { "diams", 0x2666 }, { "divide", 0xF7 }, { "eacute", 0xE9 },
    { "ecirc", 0xEA }, { "egrave", 0xE8 }, { "empty", 0x2205 }, { "emsp", 0x2003 }, { "ensp", 0x2002 },
    { "epsilon", 0x3B5 }, { "equiv", 0x2261 }, { "eta", 0x3B7 }, { "eth", 0xF0 }, { "euml", 0xEB },
    { "euro", 0x20AC }, { "exist", 0x2203 }, { "fnof", 0x192 }, { "forall", 0x2200 }, { "frac12", 0xBD },
    { "frac14", 0xBC }, { "frac34", 0xBE }, { "frasl", 0x2044 }, { "gamma", 0x3B3 }, { "ge", 0x2265 }, { "gt", 0x3E },
    { "hArr", 0x21D4 }, { "harr", 0x2194 }, { "hearts", 0x2665 }, { "hellip", 0x2026 }, { "iacute", 0xED },
    { "icirc", 0xEE }, { "iexcl", 0xA1 }, { "igrave", 0xEC }, { "image", 0x2111 }, { "infin", 0x221E },
    { "int", 0x222B }, { "iota", 0x3B9 }, { "iquest", 0xBF }, { "isin", 0x2208 }, { "iuml", 0xEF },
    { "kappa", 0x3BA }, { "lArr", 0x21D0 }, { "lambda", 0x3BB }, { "lang", 0x2329 }, { "laquo", 0xAB },
    { "larr", 0x2190 }, { "lceil", 0x2308 }, { "ldquo", 0x201C }, { "le", 0x2264 }, { "lfloor", 0x230A },
    { "lowast", 0x2217 }, { "loz", 0x25CA }, { "lrm", 0x200E }, { "lsaquo", 0x2039 }, { "lsquo", 0x2018 },
    { "lt", 0x3C }, { "macr", 0xAF }, { "mdash", 0x2014 }, { "micro", 0xB5 }, { "middot", 0xB7 }, { "minus", 0x2212 },
    { "mu", 0x3BC }, { "nabla", 0x2207 }, { "nbsp", 0xA0 }, { "ndash", 0x2013 }, { "ne", 0x2260 }, { "ni", 0x220B },
    { "not", 0xAC }, { "notin", 0x2209 }, { "nsub", 0x2284 }, { "ntilde", 0xF1 }, { "nu", 0x3BD }, { "oacute", 0xF3 },
    { "ocirc", 0xF4 }, { "oelig", 0x153 }, { "ograve", 0xF2 }, { "oline", 0x203E }, { "omega", 0x3C9 },
    { "omicron", 0x3BF }, { "oplus", 0x2295 }, { "or", 0x2228 }, { "ordf", 0xAA }, { "ordm", 0xBA },
    { "oslash", 0xF8 }, { "otilde", 0xF5 }, { "otimes", 0x2297 }, { "ouml", 0xF6 }, { "para", 0xB6 },
    { "part", 0x2202 }, { "permil", 0x2030 }, { "perp", 0x22A5 }, { "phi", 0x3C6 }, { "pi", 0x3C0 }, { "piv", 0x3D6 },
    { "plusmn", 0xB1 }, { "pound", 0xA3 }, { "prime", 0x2032 }, { "prod", 0x220F }, { "prop", 0x221D },
    { "psi", 0x3C8 }, { "quot", 0x22 }, { "rArr", 0x21D2 }, { "radic", 0x221A }, { "rang", 0x232A },
    { "raquo", 0xBB }, { "rarr", 0x2192 }, { "rceil", 0x2309 }, { "rdquo", 0x201D }, { "real", 0x211C },
    { "reg", 0xAE }, { "rfloor", 0x230B }, { "rho", 0x3C1 }, { "rlm", 0x200F }, { "rsaquo", 0x203A },
    { "rsquo", 0x2019 }, { "sbquo", 0x201A }, { "scaron", 0x161 }, { "sdot", 0x22C5 }, { "sect", 0xA7 },
    { "shy", 0xAD }, { "sigma", 0x3C3 }, { "sigmaf", 0x3C2 }, { "sim", 0x223C }, { "spades", 0x2660 },
    { "sub", 0x2282 }, { "sube", 0x2286 }, { "sum", 0x2211 }, { "sup", 0x2283 }, { "sup1", 0xB9 }, { "sup2", 0xB2 },
    { "sup3", 0xB3 }, { "supe", 0x2287 }, { "szlig", 0xDF }, { "tau", 0x3C4 }, { "there4", 0x2234 },
    { "theta", 0x3B8 }, { "thetasym", 0x3D1 }, { "thinsp", 0x2009 }, { "thorn", 0xFE }, { "tilde", 0x2DC },
    { "times", 0xD7 }, { "trade", 0x2122 }, { "uArr", 0x21D1 }, { "uacute", 0xFA }, { "uarr", 0x2191 },
    { "ucirc", 0xFB }, { "ugrave", 0xF9 }, { "uml", 0xA8 }, { "upsih", 0x3D2 }, { "upsilon", 0x3C5 },
    { "uuml", 0xFC }, { "weierp", 0x2118 }, { "xi", 0x3BE }, { "yacute", 0xFD }, { "yen", 0xA5 }, { "yuml", 0xFF },

};

std::optional<char32_t> namedReference(QStringView name)
{
    const auto less = [](const NamedReference& entry, QStringView wanted) { return QLatin1StringView(entry.name) < wanted; };
    const auto found = std::lower_bound(std::begin(namedReferences), std::end(namedReferences), name, less);
    // The search stops at the first name not below the wanted one, which may be another name: "am"
    // stops at "amp" and must be refused.
    if (found == std::end(namedReferences) || QLatin1StringView(found->name) != name)
        return std::nullopt;
    return found->codePoint;
}

// The longest single encoding of one character: "%F0%9F%98%80", "\uD83D\uDE00", "&#x0010FFFF;".
constexpr qsizetype longestToken = 12;

// A character in full case folding, into `out`; its length (1 to 3).
int folded(char32_t codePoint, char32_t* out)
{
    // ASCII is folded without building a string, as scan calls this for each reading at each
    // place.
    if (codePoint < 0x80) {
        out[0] = codePoint >= U'A' && codePoint <= U'Z' ? codePoint + 32 : codePoint;
        return 1;
    }
    // Upper case first: "ß" becomes "SS" there, so both fold to "ss".
    const QList<uint> fold = QString::fromUcs4(&codePoint, 1).toUpper().toLower().toUcs4();
    int length = 0;
    for (const uint unit : fold) {
        // The caller's array holds three characters, the most a full fold yields ("ﬃ" gives
        // "ffi"), so the bound keeps the write inside it.
        if (length < 3)
            out[length++] = unit;
    }
    return length;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The number of `digits` hexadecimal digits at `at`, none when they are not all there.
std::optional<uint> hexNumber(QStringView text, qsizetype at, qsizetype digits)
{
    // Checked before the loop, so the digits can be read without a bounds check for each.
    if (at + digits > text.size())
        return std::nullopt;
    uint value = 0;
    for (qsizetype i = at; i < at + digits; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + uint(digit);
    }
    return value;
}

bool isScalar(uint value)
{
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// One way of reading a character at a place in a text: the character and where its writing ends.
struct Token {
    char32_t codePoint;
    qsizetype end;
    // True for the character standing as itself. A pattern that isn't `encoded` accepts only such
    // readings.
    bool literal;
};

// "%XX" sequences holding one UTF-8 character, hexadecimal digits in either case.
std::optional<Token> percentToken(QStringView text, qsizetype at)
{
    // Reads text[i] unchecked, so `i` must lie inside the text; hexNumber checks the two digits
    // behind it. The loop below tests `i` before each further byte.
    const auto byte = [&](qsizetype i) { return text[i] == u'%' ? hexNumber(text, i + 1, 2) : std::nullopt; };
    const std::optional<uint> lead = byte(at);
    if (!lead)
        return std::nullopt;
    if (*lead < 0x80)
        return Token { *lead, at + 3, false };
    // The lead byte tells how many bytes follow. 0x80 to 0xC1 and anything above 0xF4 can't begin
    // a valid UTF-8 character and give -1.
    const int more = *lead >= 0xF0 && *lead <= 0xF4 ? 3 : *lead >= 0xE0 && *lead <= 0xEF ? 2 : *lead >= 0xC2 && *lead <= 0xDF ? 1 : -1;
    if (more < 0)
        return std::nullopt;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 more
    // bytes. "%C3%A9" gives 3, then 3 << 6 | 0x29 = 0xE9, "é", ending 6 places on.
    uint value = *lead & (0x3F >> more);
    qsizetype i = at + 3;
    for (int n = 0; n < more; ++n, i += 3) {
        const std::optional<uint> next = i < text.size() ? byte(i) : std::nullopt;
        if (!next || (*next & 0xC0) != 0x80)
            return std::nullopt;
        value = value << 6 | (*next & 0x3F);
    }
    // The smallest value each length may hold. "%E0%80%AF" decodes to 0x2F, below 0x800, so this
    // overlong writing of "/" is refused, as are surrogates.
    const uint least[] = { 0, 0x80, 0x800, 0x10000 };
    if (value < least[more] || !isScalar(value))
        return std::nullopt;
    return Token { value, i, false };
}

// "&#ddd;", "&#xhh;" or "&name;".
std::optional<Token> referenceToken(QStringView text, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < text.size() && text[i] == u'#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
        i += hex ? 1 : 0;
        const qsizetype digits = i;
        uint value = 0;
        // Eight digits at most: more could overflow `value` in hexadecimal and would make a token
        // longer than `longestToken`, which the ring in scan relies on.
        while (i < text.size() && i - digits < 8) {
            const int digit = hexDigit(text[i]);
            if (digit < 0 || (!hex && digit > 9))
                break;
            value = value * (hex ? 16 : 10) + uint(digit);
            ++i;
        }
        // At least one digit and the closing semicolon are required; "&#;" and "&#38" are no
        // references here, while "&#38;" gives "&" and ends 5 places on.
        if (i == digits || i >= text.size() || text[i] != u';' || !isScalar(value))
            return std::nullopt;
        return Token { value, i + 1, false };
    }
    // Stops after 8 characters, the length of the longest name in the table ("thetasym"), so a
    // long run of letters after "&" costs little.
    while (i < text.size() && i - at <= 8 && text[i].isLetterOrNumber() && text[i].unicode() < 0x80)
        ++i;
    if (i >= text.size() || text[i] != u';')
        return std::nullopt;
    const std::optional<char32_t> named = namedReference(text.sliced(at + 1, i - at - 1));
    return named ? std::optional(Token { *named, i + 1, false }) : std::nullopt;
}

// A JSON string's escape: "\n" and its kin, "\/", "\uXXXX", and a surrogate pair as two of them.
std::optional<Token> jsonToken(QStringView text, qsizetype at)
{
    // A backslash at the very end of the text escapes nothing, and reading the next character
    // would go past the end.
    if (at + 1 >= text.size())
        return std::nullopt;
    switch (text[at + 1].unicode()) {
    case u'"':
    case u'\\':
    case u'/':
        return Token { text[at + 1].unicode(), at + 2, false };
    case u'b':
        return Token { 8, at + 2, false };
    case u'f':
        return Token { 12, at + 2, false };
    case u'n':
        return Token { 10, at + 2, false };
    case u'r':
        return Token { 13, at + 2, false };
    case u't':
        return Token { 9, at + 2, false };
    case u'u':
        break;
    default:
        return std::nullopt;
    }
    const std::optional<uint> unit = hexNumber(text, at + 2, 4);
    if (!unit)
        return std::nullopt;
    if (QChar::isHighSurrogate(*unit) && at + 7 < text.size() && text[at + 6] == u'\\' && text[at + 7] == u'u') {
        const std::optional<uint> low = hexNumber(text, at + 8, 4);
        if (low && QChar::isLowSurrogate(*low))
            return Token { QChar::surrogateToUcs4(char16_t(*unit), char16_t(*low)), at + 12, false };
    }
    return Token { *unit, at + 6, false };
}

// Every reading of a character at `at`: itself, and when `encoded`, each encoding that starts there.
int tokensAt(QStringView text, qsizetype at, bool encoded, Token* out)
{
    // `out` needs room for two tokens: the literal reading, which comes first, and at most one
    // encoding, since the first character settles which kind it can be.
    int count = 0;
    const QChar unit = text[at];
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        out[count++] = Token { QChar::surrogateToUcs4(unit, text[at + 1]), at + 2, true };
    else
        out[count++] = Token { unit.unicode(), at + 1, true };
    if (!encoded)
        return count;
    std::optional<Token> token;
    switch (unit.unicode()) {
    // A plus stands for a space in form bodies. The literal reading is returned as well, so a
    // password that contains "+" is still found.
    case u'+':
        token = Token { U' ', at + 1, false };
        break;
    case u'%':
        token = percentToken(text, at);
        break;
    case u'&':
        token = referenceToken(text, at);
        break;
    case u'\\':
        token = jsonToken(text, at);
        break;
    default:
        break;
    }
    if (token)
        out[count++] = *token;
    return count;
}

// The encodings of one character, lower-cased, that a cut text may end inside of.
QStringList encodingsOf(char32_t codePoint)
{
    // Lower case because scan lower-cases the cut text before comparing. Several entries may name
    // one character, as "AMP" and "amp" do, and repeats in the list do no harm to a prefix test.
    QStringList encodings;
    if (codePoint == U' ')
        encodings << u"+"_s;
    QString percent;
    for (const char byte : QString::fromUcs4(&codePoint, 1).toUtf8())
        percent += u'%' + QString::number(quint8(byte), 16).rightJustified(2, u'0');
    encodings << percent << u"&#"_s + QString::number(codePoint) + u';'
              << u"&#x"_s + QString::number(codePoint, 16) + u';';
    for (const NamedReference& entry : namedReferences) {
        if (entry.codePoint == codePoint)
            encodings << u'&' + QString::fromLatin1(entry.name).toLower() + u';';
    }
    QString json;
    // Escapes are written per UTF-16 unit, so a character outside the 16-bit range gives two of
    // them, just as jsonToken reads them.
    for (const QChar unit : QString::fromUcs4(&codePoint, 1))
        json += u"\\u"_s + QString::number(unit.unicode(), 16).rightJustified(4, u'0');
    encodings << json;
    const std::pair<char32_t, const char16_t*> shortEscapes[] = { { U'"', u"\\\"" }, { U'\\', u"\\\\" }, { U'/', u"\\/" },
        { U'\b', u"\\b" }, { U'\f', u"\\f" }, { U'\n', u"\\n" }, { U'\r', u"\\r" }, { U'\t', u"\\t" } };
    for (const auto& [escaped, written] : shortEscapes) {
        if (escaped == codePoint)
            encodings << QString::fromUtf16(written);
    }
    return encodings;
}

} // namespace

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    // Stateless makes a sequence broken off at the end count as an error, where a stateful decoder
    // would wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString bodyEncoded(const QString& text, const QString& contentType)
{
    // A text with a lone surrogate can't be percent-encoded and goes through unchanged. Spaces
    // become "%20" here, not "+".
    if (contentType.contains(u"x-www-form-urlencoded"_s))
        return percentEncoded(text).value_or(text);
    if (contentType.contains(u"json"_s))
        return jsonEscaped(text);
    return text;
}

QStringList passwordForms(const QByteArray& secret)
{
    QStringList forms;
    // Bytes that aren't UTF-8 have no text to encode, so only their base64 form is listed.
    if (const std::optional<QString> text = utf8Text(secret)) {
        forms << *text;
        if (const std::optional<QString> percent = percentEncoded(*text))
            forms << *percent << QString(*percent).replace(u"%20"_s, u"+"_s);
        forms << jsonEscaped(*text) << htmlEscaped(*text, u"&#39;"_s) << htmlEscaped(*text, u"&#x27;"_s)
              << htmlEscaped(*text, u"&apos;"_s) << numericEntities(*text, 10) << numericEntities(*text, 16);
    }
    forms << QString::fromLatin1(secret.toBase64());

    QStringList kept;
    QSet<QString> seen;
    for (const QString& form : forms) {
        // Forms of 3 characters or fewer would also hit ordinary text. For "abcd" four forms stay:
        // hexadecimal entities (24 characters), decimal entities (21), base64 (8) and the text
        // itself (4); the other spellings equal the text and drop out as duplicates.
        if (PerceivedText::count(form) > 3 && !seen.contains(form)) {
            seen.insert(form);
            kept << form;
        }
    }
    // withoutForms replaces in list order, so the longest comes first: a shorter form found inside
    // a longer one would otherwise leave the rest of it standing.
    std::stable_sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return kept;
}

QString withoutFormIgnoringCase(const QString& text, const QString& form)
{
    // The search runs on the folded text, but the result is cut from the original, so what isn't
    // replaced keeps its letter case. "Straße" matches the form "strasse": the match covers folded
    // units 0 to 7, and from[7] is 6, the end of the original.
    const Folded folded(text);
    const QString wanted = Folded(form).text;
    if (wanted.isEmpty())
        return text;
    QString result;
    // The place in the original up to which everything is already in `result`, copied or replaced.
    qsizetype copied = 0;
    qsizetype at = folded.text.indexOf(wanted);
    while (at >= 0) {
        const qsizetype end = at + wanted.size();
        // Half of a folded character is no match: "s" is not "ß".
        if (folded.starts[at] && folded.starts[end]) {
            result += QStringView(text).mid(copied, folded.from[at] - copied);
            result += replacement;
            copied = folded.from[end];
            at = folded.text.indexOf(wanted, end);
        } else {
            // Moves on by one unit only, since a proper match may overlap the one just refused.
            at = folded.text.indexOf(wanted, at + 1);
        }
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString withoutForms(const QString& text, const QStringList& forms)
{
    // Each form is searched in the result of the one before, which is why the order of the list
    // matters.
    QString cleaned = text;
    for (const QString& form : forms)
        cleaned = withoutFormIgnoringCase(cleaned, form);
    return cleaned;
}

// One writing of the secret for scan to look for. The password's own text is `encoded`; base64,
// Latin-1 and the caller's forms are matched as they stand, though still in any letter case.
struct PasswordMatcher::Pattern {
    // The form in full case folding, one code point a step.
    std::vector<char32_t> folds;
    // At each step that begins one of the form's characters, that character's encodings (lower
    // case), for a cut text that ends inside one; empty elsewhere and for a form taken whole.
    std::vector<QStringList> encodings;
    // Whether each character may stand in an encoding, or only as itself.
    bool encoded = false;
    // Where its steps 1 to n sit among a scan's states.
    qsizetype base = 0;

    Pattern(const QString& form, bool eachCharacterEncoded)
        : encoded(eachCharacterEncoded)
    {
        for (const char32_t codePoint : form.toUcs4()) {
            char32_t fold[3];
            const int length = folded(codePoint, fold);
            for (int i = 0; i < length; ++i) {
                folds.push_back(fold[i]);
                // A character that folds to several gives one step for each, but only the first
                // carries the encodings, because an encoding always stands for the whole
                // character.
                encodings.push_back(i == 0 && encoded ? encodingsOf(codePoint) : QStringList());
            }
        }
        // One entry more than there are steps, so the index steps() is valid as well.
        encodings.emplace_back();
    }
    qsizetype steps() const { return qsizetype(folds.size()); }
};

namespace {

// The states of a scan at one place of the text: for each pattern step, the earliest start from
// which the text up to here reads as the pattern up to that step; -1 for none.
struct Slot {
    // Indexed by state, which is a pattern's base plus the step reached.
    std::vector<qsizetype> starts;
    // The states that are set, each listed once, so that clearing and walking a slot cost only
    // what was reached and not the size of all patterns.
    std::vector<qsizetype> touched;

    void reach(qsizetype state, qsizetype start)
    {
        qsizetype& known = starts[size_t(state)];
        if (known < 0)
            touched.push_back(state);
        // When two ways lead to the same state, the earlier start wins, so the match covers the
        // longer stretch of text.
        if (known < 0 || start < known)
            known = start;
    }
    void clear()
    {
        for (const qsizetype state : touched)
            starts[size_t(state)] = -1;
        touched.clear();
    }
};

// A match of 3 characters or fewer is too short to tell a password from ordinary text.
bool longEnough(const QString& text, qsizetype start, qsizetype end)
{
    // Judged by the characters as written: "%61%62" counts 6 although it stands for two letters. A
    // span of more than 12 code units is accepted without the costlier count.
    return end - start > 3 * 4 || PerceivedText::count(text.sliced(start, end - start)) > 3;
}

} // namespace

struct PasswordMatcher::Scan {
    // The matches in order, none overlapping, each the one that ends first, from its earliest start.
    std::vector<std::pair<qsizetype, qsizetype>> matches;
    // Where a match that the cut leaves unfinished may begin; -1 for none.
    qsizetype tail = -1;
};

PasswordMatcher::PasswordMatcher(const QByteArray& secret, const QStringList& extraForms)
{
    QStringList whole;
    const std::optional<QString> text = utf8Text(secret);
    // The only pattern whose characters may each be encoded. An empty secret gets none, as a
    // pattern without steps has nothing to match.
    if (text && !text->isEmpty())
        m_patterns.emplace_back(*text, true);
    if (!secret.isEmpty())
        whole << QString::fromLatin1(secret.toBase64());
    // Covers the secret's bytes shown as Latin-1, such as "Ã©" for "é". For plain ASCII this
    // equals the text and is skipped; for bytes that aren't UTF-8 it takes the text's place.
    if (const QString latin1 = QString::fromLatin1(secret); !text || latin1 != *text)
        whole << latin1;
    whole << extraForms;
    for (const QString& form : whole) {
        if (PerceivedText::count(form) > 3)
            m_patterns.emplace_back(form, false);
    }
    for (Pattern& pattern : m_patterns) {
        // Step 0 is every place of the text, so it has no state of its own.
        pattern.base = m_states - 1;
        // With the count at 0, a pattern of 5 steps gets base -1 and states 0 to 4; the next then
        // gets base 4 and starts at state 5. States must follow pattern order, since patternOf
        // searches by it.
        m_states += pattern.steps();
        // An upper bound: an encoded step takes at most 12 ASCII characters, a literal one at most
        // 4 UTF-8 bytes. For 8 ASCII characters the text gives 96 and its 12 base64 characters 48,
        // so 96 stands.
        m_longestMatchBytes = std::max(m_longestMatchBytes, pattern.steps() * (pattern.encoded ? longestToken : 4));
    }
}

// Defaulted here and not in the class, because destroying or moving the patterns needs the
// complete Pattern type, which is defined above.
PasswordMatcher::~PasswordMatcher() = default;
PasswordMatcher::PasswordMatcher(PasswordMatcher&&) noexcept = default;
PasswordMatcher& PasswordMatcher::operator=(PasswordMatcher&&) noexcept = default;

qsizetype PasswordMatcher::longestMatchBytes() const
{
    return m_longestMatchBytes;
}

// The text is read once, from start to end, with every pattern step that can be reached at each
// place; a reading of a character reaches at most `longestToken` places ahead, so the places kept
// form a ring of that span on both sides (the one behind for a cut's tail).
PasswordMatcher::Scan PasswordMatcher::scan(const QString& text, qsizetype cut, bool firstOnly) const
{
    Scan found;
    if (m_patterns.empty())
        return found;
    // 26 places: up to 12 ahead, where a token read now may end, and at least 11 behind, which the
    // search for a cut-off encoding looks back on.
    constexpr qsizetype ringSize = 2 * longestToken + 2;
    std::vector<Slot> ring(ringSize, Slot { std::vector<qsizetype>(size_t(m_states), -1), {} });
    const auto slot = [&](qsizetype place) -> Slot& { return ring[size_t(place % ringSize)]; };
    const auto patternOf = [&](qsizetype state) -> const Pattern& {
        auto pattern = m_patterns.begin();
        // Walks the patterns in order until one's last state is not below `state`, so it must be
        // given a state that exists.
        while (state > pattern->base + pattern->steps())
            ++pattern;
        return *pattern;
    };
    qsizetype matchedUpTo = 0;
    Token tokens[2];
    // Runs once more at the text's end, where no character is left to read but a match may still
    // be complete.
    for (qsizetype place = 0;; ++place) {
        // No token read earlier reaches this far, so the slot still holds an old place from 26
        // before. It has to be emptied now, before a token from here can write to it.
        slot(place + longestToken).clear();
        Slot& here = slot(place);

        qsizetype start = -1;
        for (const qsizetype state : here.touched) {
            const Pattern& pattern = patternOf(state);
            const qsizetype from = here.starts[size_t(state)];
            // Of all patterns complete at this place, the earliest start counts; a complete one
            // that is too short is passed over.
            if (state == pattern.base + pattern.steps() && (start < 0 || from < start) && longEnough(text, from, place))
                start = from;
        }
        if (start >= 0) {
            found.matches.emplace_back(start, place);
            if (firstOnly)
                return found;
            // Drops all partial readings, also those already entered for places ahead. They began
            // before this match ended and could otherwise yield one that overlaps it.
            for (Slot& each : ring)
                each.clear();
            matchedUpTo = place;
        }
        // A cut of -1 is never met, which turns the search for a tail off.
        if (place == cut) {
            // A tail that can begin a match: a state part of the way through a pattern, or the
            // beginning of the next character's encoding cut off.
            for (const qsizetype state : here.touched) {
                // A complete state is no unfinished match: it was either taken above or found too
                // short.
                if (state != patternOf(state).base + patternOf(state).steps())
                    found.tail = found.tail < 0 ? here.starts[size_t(state)] : std::min(found.tail, here.starts[size_t(state)]);
            }
            // Looks back at most 11 places, as the longest encoding has 12 characters and one cut
            // off lacks at least one. It never goes back into a match already taken.
            for (qsizetype from = std::max(matchedUpTo, cut - longestToken + 1); from < cut; ++from) {
                const QString written = text.sliced(from, cut - from).toLower();
                const Slot& there = slot(from);
                for (const Pattern& pattern : m_patterns) {
                    const auto cutInside = [&](qsizetype step) {
                        // The encoding must be longer than what is written, since a finished one
                        // has already been read as a token.
                        return std::any_of(pattern.encodings[size_t(step)].begin(), pattern.encodings[size_t(step)].end(),
                            [&](const QString& encoding) { return encoding.size() > written.size() && encoding.startsWith(written); });
                    };
                    // The cut character may be the first of the pattern, which begins at `from`,
                    // or continue a reading that began earlier. With the password "a&bcd" and a
                    // text cut after "a&am", "&am" begins "&amp;" and the state after "a" started
                    // at 0, so the tail is 0.
                    qsizetype earliest = cutInside(0) ? from : -1;
                    for (const qsizetype state : there.touched) {
                        if (state > pattern.base && state < pattern.base + pattern.steps() && cutInside(state - pattern.base)
                            && (earliest < 0 || there.starts[size_t(state)] < earliest))
                            earliest = there.starts[size_t(state)];
                    }
                    if (earliest >= 0 && (found.tail < 0 || earliest < found.tail))
                        found.tail = earliest;
                }
            }
        }
        if (place == text.size())
            break;

        // Both readings are fetched and folded once and shared by all patterns; `advance` leaves
        // the encoded one out where a pattern doesn't allow it.
        const int count = tokensAt(text, place, true, tokens);
        char32_t folds[2][3];
        int lengths[2];
        for (int t = 0; t < count; ++t)
            lengths[t] = folded(tokens[t].codePoint, folds[t]);
        for (const Pattern& pattern : m_patterns) {
            const auto advance = [&](qsizetype step, qsizetype from) {
                for (int t = 0; t < count; ++t) {
                    // The whole fold must fit and agree, so "ß" takes two steps "ss" at once and
                    // never half. With the password "a&b1" and the text "A&amp;b1", "A" reaches
                    // step 1 at place 1, the entity step 2 at place 6, "b" step 3 at 7 and "1"
                    // step 4 at 8, giving the match 0 to 8.
                    if ((pattern.encoded || tokens[t].literal) && step + lengths[t] <= pattern.steps()
                        && std::equal(folds[t], folds[t] + lengths[t], pattern.folds.begin() + step))
                        slot(tokens[t].end).reach(pattern.base + step + lengths[t], from);
                }
            };
            // A match may begin at any place, so step 0 is tried at each one.
            advance(0, place);
            // `advance` writes only to places further on, within the ring, so the list walked here
            // doesn't change meanwhile.
            for (const qsizetype state : here.touched) {
                if (state > pattern.base && state < pattern.base + pattern.steps())
                    advance(state - pattern.base, here.starts[size_t(state)]);
            }
        }
    }
    return found;
}

bool PasswordMatcher::foundIn(const QString& text) const
{
    // Stops at the first match, as only its existence is asked for.
    return !scan(text, -1, true).matches.empty();
}

QString PasswordMatcher::cleaned(const QString& text) const
{
    // A cut at the text's end is treated as no cut, so an unfinished beginning of the password
    // there stays in the result.
    return cleanedPrefix(text, text.size());
}

QString PasswordMatcher::cleanedPrefix(const QString& text, qsizetype cut) const
{
    const bool isCut = cut < text.size();
    // The whole text is scanned, beyond the cut as well, so a match that crosses the cut is
    // recognised as one.
    const Scan found = scan(text, isCut ? cut : -1, false);
    QString result;
    qsizetype copied = 0;
    for (const auto& [start, end] : found.matches) {
        if (start >= cut)
            break;
        result += QStringView(text).sliced(copied, start - copied);
        result += replacement;
        copied = end;
        // The match reaches the cut, so its replacement ends the result. With the password
        // "maple77", "say maple77!" cut at 7 gives "say [password]".
        if (end >= cut)
            return result;
    }
    // Without a crossing match, an unfinished one at the cut is left out, even when the text
    // beyond goes on differently: "say maple99" cut at 7 gives "say ". A tail before `copied` is
    // ignored, which keeps the length below from turning negative.
    const qsizetype end = isCut && found.tail >= copied ? found.tail : std::min(cut, text.size());
    result += QStringView(text).sliced(copied, end - copied);
    return result;
}

} // namespace tandrel
