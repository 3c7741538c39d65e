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

TEST(PasswordFormsTest, OnlyValidUTF8IsText)
{
    EXPECT_EQ(utf8Text("caf\xc3\xa9"), u"café"_s);
    EXPECT_EQ(utf8Text("caf\xc3"), std::nullopt) << "cut inside a character";
    EXPECT_EQ(utf8Text("\xff"), std::nullopt);
    EXPECT_EQ(utf8Text(""), u""_s);
}

} // namespace
