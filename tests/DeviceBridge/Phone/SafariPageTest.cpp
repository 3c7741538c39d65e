#include "DeviceBridge/Phone/SafariPage.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::Phone;
using namespace Qt::Literals::StringLiterals;

namespace {

// The host read, or the refusal's message.
QString outcome(JSONObject args)
{
    try {
        return SafariPage::read(Args(std::move(args))).host;
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error.code(), ErrorCode::invalidInput);
        return u"refused: "_s + error.message();
    }
}

} // namespace

TEST(SafariPage, opensOnlyAPublicHttpsWebsiteByName)
{
    const QString onlyAddress = u"refused: Only an address can be opened here."_s;
    const QString required = u"refused: \"url\" is required."_s;
    const QString https = u"refused: Only https addresses can be opened."_s;
    const QString user = u"refused: The address can't carry a user name or password."_s;
    const QString local = u"refused: Only public websites can be opened, not a device on this network."_s;
    const QString ip = u"refused: Only a website's name can be opened, not an IP address."_s;
    const QString longest = u"https://example.com/"_s + QString(2048 - 20, u'a');
    const struct {
        const char* name;
        JSONObject args;
        QString outcome;
    } cases[] = {
        { "a fine address", { { "url", "https://Shop.Example.COM/pay?x=1#top" } }, u"shop.example.com"_s },
        { "a second key", { { "url", "https://example.com" }, { "note", "x" } }, onlyAddress },
        { "no url", {}, required },
        { "a url that is no text", { { "url", 5 } }, required },
        { "spaces only", { { "url", "  \t " } }, required },
        { "blanks and a line break around", { { "url", " \nhttps://example.com/\t" } }, u"example.com"_s },
        { "2048 characters", { { "url", longest } }, u"example.com"_s },
        { "2049 characters", { { "url", longest + u'a' } }, u"refused: The address is too long."_s },
        { "plain http", { { "url", "http://example.com" } }, https },
        { "ftp", { { "url", "ftp://example.com/file" } }, https },
        { "no url at all", { { "url", "just words" } }, https },
        { "a scheme in capitals", { { "url", "HTTPS://example.com" } }, u"example.com"_s },
        { "a user", { { "url", "https://anna@example.com/" } }, user },
        { "a user and a password", { { "url", "https://anna:secret@example.com/" } }, user },
        { "no host", { { "url", "https:///path" } }, u"refused: The address has no website name."_s },
        { "a dotless host", { { "url", "https://router/" } }, local },
        { "localhost", { { "url", "https://LOCALHOST:8443/" } }, local },
        { ".local", { { "url", "https://printer.local/" } }, local },
        { ".localhost", { { "url", "https://app.localhost/" } }, local },
        { ".internal", { { "url", "https://wiki.corp.internal/" } }, local },
        { ".home.arpa", { { "url", "https://nas.home.arpa/" } }, local },
        { "a number QUrl would make an address", { { "url", "https://2130706433/" } }, local },
        { "a hexadecimal number", { { "url", "https://0x7f000001/" } }, local },
        { "four decimal labels", { { "url", "https://127.0.0.1/" } }, ip },
        { "a port after an address", { { "url", "https://10.0.0.1:8443/" } }, ip },
        { "hexadecimal labels", { { "url", "https://0x7f.0x0.0X0.0x1/" } }, ip },
        { "a bare 0x label", { { "url", "https://0x.1/" } }, ip },
        { "another script's digits", { { "url", "https://١٢٣.٤٥٦/" } }, ip },
        { "a host in brackets", { { "url", "https://[::ffff:10.0.0.1]/" } }, ip },
        { "a colon QUrl would refuse", { { "url", "https://a:b.example/" } }, https },
        { "a name whose first labels are digits", { { "url", "https://1.2.example.com/" } }, u"1.2.example.com"_s },
        { "0x and letters that are no hexadecimal digits", { { "url", "https://0xzz.0x1/" } }, u"0xzz.0x1"_s },
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.args).toStdString(), c.outcome.toStdString()) << c.name;
}

TEST(SafariPage, givesTheParsedAddressAndItsWording)
{
    const SafariPage::Target target = SafariPage::read(Args(JSONObject { { "url", "  https://Example.com/a%20b?q=1 " } }));
    EXPECT_EQ(target.url, QUrl(u"https://Example.com/a%20b?q=1"_s, QUrl::StrictMode));
    EXPECT_EQ(target.host, u"example.com"_s);
    EXPECT_EQ(SafariPage::describe(u"example.com"_s),
        u"Open example.com in Safari here, for you to sign in or pay yourself. Your AI agent sees nothing on that page: not "
          "what you type, your passwords or your card."_s);
    EXPECT_EQ(SafariPage::capability, u"ios.safari"_s);
    EXPECT_EQ(SafariPage::maxURLLength, 2048);
    EXPECT_EQ(SafariPage::waitForDoneSeconds, 180u);
}

TEST(SafariPage, outcomesReadOnlyTheirOwnWireTexts)
{
    EXPECT_EQ(JSCompatibleJSON::utf8(SafariPage::json(SafariPage::Outcome::opened)),
        R"({"note":"The page is open on the device. The user is still on it; you can't see it.","state":"opened"})");
    EXPECT_EQ(JSCompatibleJSON::utf8(SafariPage::json(SafariPage::Outcome::finishedByPerson)),
        R"({"note":"The user finished with the page and closed it. You can't see what they did there; ask them if you need to know.","state":"finished_by_person"})");
    for (const SafariPage::Outcome outcome : SafariPage::allOutcomes)
        EXPECT_EQ(fromWire<SafariPage::Outcome>(toWire(outcome)), outcome);
    for (const QString& text : { u"Opened"_s, u"finished"_s, u""_s })
        EXPECT_EQ(fromWire<SafariPage::Outcome>(text), std::nullopt) << text.toStdString();
}
