/*
 * Checks how KeychainAudit reads the text of a password export. csvRows splits text into rows of
 * cells, and parseExport finds the columns it knows by their headers and makes an Entry of each
 * row that has a password. Text it cannot use ends in an ExecutorError whose message tells the
 * user why. All input is a string in memory, so no file or keychain is involved.
 */
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Keychain/KeychainAudit.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Rows = std::vector<QStringList>;

// A quote or comma is syntax only when it stands alone as a user-perceived character. A combining
// accent after it, or a Prepend character such as U+0600 before it, joins it into a larger one,
// which is kept as text. A row whose only cell is empty counts as blank, so a bare pair of quotes
// gives no rows.
TEST(KeychainAuditExportTest, ReadsCellsTheWayExportsWriteThem)
{
    struct Case {
        const char* name;
        QString text;
        Rows rows;
    } cases[] = {
        { "a quoted comma, line break and doubled quote", u"a,\"x, y\nz \"\"q\"\"\",b\n"_s, { { u"a"_s, u"x, y\nz \"q\""_s, u"b"_s } } },
        { "quotes switch mid-cell", u"ab\"c,d\"e"_s, { { u"abc,de"_s } } },
        { "CRLF like LF, blank lines vanish", u"a,b\r\n\r\nc,d\r\n"_s, { { u"a"_s, u"b"_s }, { u"c"_s, u"d"_s } } },
        { "a last line without a break", u"a\nb,c"_s, { { u"a"_s }, { u"b"_s, u"c"_s } } },
        { "a byte-order mark", u"\uFEFFtitle,password\n"_s, { { u"title"_s, u"password"_s } } },
        { "a quote that is never closed", u"a,\"b,c\nd"_s, { { u"a"_s, u"b,c\nd"_s } } },
        { "a quote as the last character", u"a,\"b\""_s, { { u"a"_s, u"b"_s } } },
        { "a quote carrying an accent is text", u"a\"\u0301,b"_s, { { u"a\"\u0301"_s, u"b"_s } } },
        { "a comma after a Prepend character is text", u"x\u0600,y,z"_s, { { u"x\u0600,y"_s, u"z"_s } } },
        { "a comma carrying an accent is text", u"x,\u0301y,z"_s, { { u"x,\u0301y"_s, u"z"_s } } },
        { "only a pair of quotes", u"\"\""_s, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeychainAudit::csvRows(c.text), c.rows) << c.name;
}

TEST(KeychainAuditExportTest, MakesEntriesFromTheColumnsItKnows)
{
    // Headers match whatever their case and surrounding blanks. Both WEBSITE and url name the
    // site, and the leftmost wins.
    const QString text = u" Title ,WEBSITE,Username, PASSWORD ,url\n"
                         u"  Bank  ,https://www.bank.example/login,me@bank.example,  pw with blanks  ,https://other.example\n"
                         u",https://shop.example/cart,,shoppw,\n"
                         u",mail.example,,mailpw,\n"
                         u",,,bare,\n"
                         u"short\n"
                         u"Empty,x.example,,,\n"_s;
    const std::vector<KeychainAudit::Entry> entries = KeychainAudit::parseExport(text);
    // Of the six rows below the header, "short" and "Empty" have no password and are dropped.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].title, u"Bank"_s);
    EXPECT_EQ(entries[0].website, u"www.bank.example"_s) << "the leftmost url column";
    EXPECT_EQ(entries[0].account, u"me@bank.example"_s);
    // Titles are trimmed, but blanks in a password are part of it and must survive.
    EXPECT_EQ(entries[0].secret, u"  pw with blanks  "_s);
    EXPECT_EQ(entries[0].id, std::nullopt);
    EXPECT_EQ(entries[0].modified, std::nullopt);
    // Without a title the entry is named after its site's host, and without a site either it
    // becomes "(no name)".
    EXPECT_EQ(entries[1].title, u"shop.example"_s);
    EXPECT_EQ(entries[1].website, u"shop.example"_s);
    EXPECT_EQ(entries[2].title, u"mail.example"_s);
    EXPECT_EQ(entries[2].website, u"mail.example"_s);
    EXPECT_EQ(entries[3].title, u"(no name)"_s);
    EXPECT_EQ(entries[3].website, std::nullopt);
    // A header with no password column throws, so this also shows that "pass" is taken as one. A
    // header without rows is an empty result, not a failure.
    EXPECT_TRUE(KeychainAudit::parseExport(u"name,pass\n"_s).empty());
}

TEST(KeychainAuditExportTest, RefusesAFileItCannotUse)
{
    const auto failure = [](const QString& text) {
        try {
            KeychainAudit::parseExport(text);
        } catch (const ExecutorError& error) {
            return error.message();
        }
        return u"(no failure)"_s;
    };
    const QString empty = u"That file is empty."_s;
    // None of these texts yields a row, so they are reported as empty before a missing column
    // could be.
    for (const QString& text : { u""_s, u"\n\r\n\n"_s, u"\"\""_s })
        EXPECT_EQ(failure(text), empty) << text.toStdString();
    EXPECT_EQ(failure(u"title,url,username\nBank,bank.example,me\n"_s),
        u"That file has no Password column. Export it from the Passwords app with File > Export All Passwords (a .csv file)."_s);
}

} // namespace
