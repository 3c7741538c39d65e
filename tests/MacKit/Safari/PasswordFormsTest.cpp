#include "MacKit/Safari/PasswordForms.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(PasswordFormsTest, GivesEveryFormOnceLongestFirst)
{
    const QStringList forms = passwordForms("a b'&\"");
    const QStringList expected {
        u"&#x61;&#x20;&#x62;&#x27;&#x26;&#x22;"_s,
        u"&#97;&#32;&#98;&#39;&#38;&#34;"_s,
        u"a b&apos;&amp;&quot;"_s,
        u"a b&#x27;&amp;&quot;"_s,
        u"a%20b%27%26%22"_s,
        u"a b&#39;&amp;&quot;"_s,
        u"a+b%27%26%22"_s,
        u"YSBiJyYi"_s,
        u"a b'&\\\""_s,
        u"a b'&\""_s,
    };
    EXPECT_EQ(QSet<QString>(forms.begin(), forms.end()), QSet<QString>(expected.begin(), expected.end()));
    EXPECT_EQ(forms.size(), expected.size());
    for (qsizetype i = 1; i < forms.size(); ++i)
        EXPECT_GE(forms[i - 1].size(), forms[i].size()) << forms[i].toStdString();

    // "abcd": the text, and its percent and JSON forms, are one form; its HTML forms too.
    EXPECT_EQ(passwordForms("abcd"), (QStringList { u"&#x61;&#x62;&#x63;&#x64;"_s, u"&#97;&#98;&#99;&#100;"_s, u"YWJjZA=="_s, u"abcd"_s }));
    // Three characters: only the longer encodings are left.
    EXPECT_FALSE(passwordForms("abc").contains(u"abc"_s));
    EXPECT_TRUE(passwordForms("abc").contains(u"YWJj"_s));
}

TEST(PasswordFormsTest, EncodesABodyByItsContentType)
{
    struct Case {
        const char* name;
        QString text;
        QString contentType;
        QString encoded;
    } cases[] = {
        { "a form: blank and symbols", u"a b+&=é"_s, u"application/x-www-form-urlencoded; charset=utf-8"_s, u"a%20b%2B%26%3Dé"_s },
        { "a form: kept marks", u"-._~"_s, u"application/x-www-form-urlencoded"_s, u"-._~"_s },
        { "a form: a letter above U+FFFF stays", u"𝒜1"_s, u"application/x-www-form-urlencoded"_s, u"𝒜1"_s },
        { "a form: an emoji is encoded", u"😀"_s, u"application/x-www-form-urlencoded"_s, u"%F0%9F%98%80"_s },
        { "a form: a combining mark stays", u"e\u0301"_s, u"application/x-www-form-urlencoded"_s, u"e\u0301"_s },
        { "JSON", u"q\"b\\n\nt\u0001"_s, u"application/json"_s, u"q\\\"b\\\\n\\nt\\u0001"_s },
        { "JSON with a suffix", u"\""_s, u"application/vnd.api+json"_s, u"\\\""_s },
        { "anything else", u"a b\"%"_s, u"text/plain"_s, u"a b\"%"_s },
        { "no content type", u"a b"_s, u""_s, u"a b"_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bodyEncoded(c.text, c.contentType), c.encoded) << c.name;
}

TEST(PasswordFormsTest, CleansIgnoringCaseAcrossFoldsThatChangeLength)
{
    struct Case {
        const char* name;
        QString text;
        QString form;
        QString cleaned;
    } cases[] = {
        { "upper case", u"x HUNTER2 y hunter2"_s, u"Hunter2"_s, u"x [password] y [password]"_s },
        { "ß as SS, before more text", u"a STRAßE b STRASSE c"_s, u"straße"_s, u"a [password] b [password] c"_s },
        { "SS in the form, ß in the text", u"[Straße]"_s, u"STRASSE"_s, u"[[password]]"_s },
        { "half of a fold is no match", u"xßy"_s, u"xs"_s, u"xßy"_s },
        { "beyond the basic plane", u"𐐀𐐨!"_s, u"𐐨𐐨"_s, u"[password]!"_s },
        { "not there", u"nothing"_s, u"hunter2"_s, u"nothing"_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(withoutFormIgnoringCase(c.text, c.form), c.cleaned) << c.name;
    EXPECT_EQ(withoutForms(u"pw=ab%20c or AB+C"_s, passwordForms("ab c")), u"pw=[password] or [password]"_s);
}

TEST(PasswordMatcherTest, FindsThePasswordHoweverItsCharactersAreWritten)
{
    struct Case {
        const char* name;
        QByteArray secret;
        QString text;
        QString cleaned;
    } cases[] = {
        { "JSON \\u escapes, either case", "h\xc3\xa9llo w\xc3\xb6rld", u"{\"p\":\"h\\u00e9llo w\\u00F6rld\"}"_s, u"{\"p\":\"[password]\"}"_s },
        { "JSON surrogate pair", "a\xf0\x9f\x98\x80" "bc", u"\"a\\ud83d\\ude00bc\""_s, u"\"[password]\""_s },
        { "JSON escaped solidus and quote", "a/b\"c", u"a\\/b\\\"c"_s, u"[password]"_s },
        { "percent, !'()* left alone, + for a blank", "it's (me)!", u"pw=it%27s+(me)!&x"_s, u"pw=[password]&x"_s },
        { "percent in lower case", "it's (me)!", u"it%27s%20%28me%29%21"_s, u"[password]"_s },
        { "percent-encoded UTF-8", "g\xc3\xbct!", u"g%c3%BCt%21"_s, u"[password]"_s },
        { "HTML references: named, decimal with a zero, hexadecimal", "caf\xc3\xa9 \"o'k\"", u"caf&eacute; &#34;o&#039;k&#x22;"_s,
            u"[password]"_s },
        { "encodings mixed with letter case", "Hunter2x", u"hUNTER%32X"_s, u"[password]"_s },
        { "Base64 ignoring case", "hunter2x", u"tok AHVUDGVYMNG= end"_s, u"tok [password] end"_s },
        { "UTF-8 bytes read as Latin-1", "g\xc3\xbct1", u"Location: /g\u00c3\u00bct1"_s, u"Location: /[password]"_s },
        { "\u00df matches SS", "stra\xc3\x9f" "e", u"STRASSE"_s, u"[password]"_s },
        { "half of a folded character is no match", "xsyz", u"x\u00dfyz"_s, u"x\u00dfyz"_s },
        { "a different character between", "hunter2x", u"hunter2 x hunter%322x"_s, u"hunter2 x hunter%322x"_s },
        { "a short password stays, its long encodings go", "abc", u"abc &#97;&#98;&#99;"_s, u"abc [password]"_s },
        { "twice, and a broken escape between", "s3cret!!", u"S3CRET!! %g s3cret%21%21"_s, u"[password] %g [password]"_s },
        { "the encoders' own signs in the password", "5%&\\+;x", u"5%&\\+;x 5%25&amp;\\\\%2B;x 5%&\\ ;x"_s,
            u"[password] [password] 5%&\\ ;x"_s },
        { "overlapping occurrences", "abab", u"ababab"_s, u"[password]ab"_s },
    };
    for (const Case& c : cases) {
        const PasswordMatcher matcher(c.secret);
        EXPECT_EQ(matcher.cleaned(c.text), c.cleaned) << c.name;
        EXPECT_EQ(matcher.foundIn(c.text), c.cleaned != c.text) << c.name;
    }
    // Every form of the whole-string list is one of the matcher's.
    for (const QByteArray& secret : { QByteArray("a b'&\""), QByteArray("p\xc3\xa4ss w\xc3\xb6rd<>") }) {
        const PasswordMatcher matcher(secret);
        for (const QString& form : passwordForms(secret))
            EXPECT_EQ(matcher.cleaned(u"<"_s + form + u">"_s), u"<[password]>"_s) << form.toStdString();
    }
    EXPECT_EQ(PasswordMatcher("pass", { u"p\\\\u0061ss"_s }).cleaned(u"x p\\\\u0061ss"_s), u"x [password]"_s) << "an extra form";
}

TEST(PasswordMatcherTest, CleansBeforeItCutsAndDropsATailThatBeginsThePassword)
{
    const PasswordMatcher matcher("hunter2x");
    struct Case {
        const char* name;
        QString text;
        qsizetype cut;
        QString kept;
    } cases[] = {
        { "a match across the cut", u"AAAAhunter2xBB"_s, 6, u"AAAA[password]"_s },
        { "an encoded match across the cut", u"AAAA%68unter%32xBB"_s, 5, u"AAAA[password]"_s },
        { "the cut inside the password's start", u"AAAAhuntZZZ"_s, 8, u"AAAA"_s },
        { "the cut inside an encoding of its first character", u"AAAA%68u%6ZZ"_s, 10, u"AAAA"_s },
        { "the cut inside an escape", u"AAAA\\u006ZZ"_s, 9, u"AAAA"_s },
        { "a tail that begins nothing", u"AAAAzzq"_s, 6, u"AAAAzz"_s },
        { "a match before the cut, then plain text", u"hunter2x and more"_s, 14, u"[password] and m"_s },
        { "not cut at all", u"AAAAhunt"_s, 8, u"AAAAhunt"_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matcher.cleanedPrefix(c.text, c.cut), c.kept) << c.name;
    EXPECT_EQ(matcher.longestMatchBytes(), 8 * 12);
}

TEST(PasswordFormsTest, OnlyValidUTF8IsText)
{
    EXPECT_EQ(utf8Text("caf\xc3\xa9"), u"café"_s);
    EXPECT_EQ(utf8Text("caf\xc3"), std::nullopt) << "cut inside a character";
    EXPECT_EQ(utf8Text("\xff"), std::nullopt);
    EXPECT_EQ(utf8Text(""), u""_s);
}

} // namespace
