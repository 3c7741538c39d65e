/*
 * Checks how the links between the two apps are parsed and built, and the nonce that one of them
 * carries. Tables of link texts run through HelperLink and MacAppLink, where std::nullopt means
 * that the text is refused. Built links are compared with their exact text and read back through
 * from(). The HelperNonce tests cover the form that MacAppLink asks of its fragment.
 */
#include "HomeHelperKit/HelperLink.h"

#include "HomeHelperKit/HelperNonce.h"
#include "HomeHelperKit/MacAppLink.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tandrel;

namespace {

// 43 characters in mixed case, so a parser that changed the letter case or the length would give a
// different link.
const QString nonce = QStringLiteral("Ab-_0123456789abcdefghijklmnopqrstuvwxyzABC");

TEST(HelperLink, ParsesTheHelpersLinksAsWritten)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<HelperLink> link;
    };
    // Scheme and host decide the link, in either letter case, while a path or query is ignored. An
    // absent host means show, but an unknown host is refused. A pair code needs 8 characters and
    // comes out in capitals with a hyphen after the fourth: 7kq4mz2p becomes 7KQ4-MZ2P.
    const Case cases[] = {
        { "hello", "tandrelhome://hello", HelperLink::hello() },
        { "all in capitals", "TANDRELHOME://HELLO", HelperLink::hello() },
        { "start", "tandrelhome://start", HelperLink::start() },
        { "stop with a path and a query", "tandrelhome://stop/now?x=1", HelperLink::stop() },
        { "show", "tandrelhome://show", HelperLink::show() },
        { "empty host", "tandrelhome://", HelperLink::show() },
        { "no host at all", "tandrelhome:show", HelperLink::show() },
        { "other host", "tandrelhome://other", std::nullopt },
        { "other scheme", "tandrelmac://hello", std::nullopt },
        { "no scheme", "hello", std::nullopt },
        { "pair, lower case", "tandrelhome://pair#7kq4mz2p", HelperLink::pair("7KQ4-MZ2P") },
        { "pair, normalised form", "tandrelhome://pair#7KQ4-MZ2P", HelperLink::pair("7KQ4-MZ2P") },
        { "pair without a fragment", "tandrelhome://pair", std::nullopt },
        { "pair with 7 characters", "tandrelhome://pair#7kq4mz2", std::nullopt },
        { "pair with 9 characters", "tandrelhome://pair#7kq4mz2pq", std::nullopt },
        { "a fragment counts only for pair", "tandrelhome://hello#7kq4mz2p", HelperLink::hello() },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperLink::parse(c.text), c.link) << c.name;
        // QUrl may rewrite what it is given, such as the case of the scheme and host, so the URL
        // route has to reach the same answer as the plain text.
        EXPECT_EQ(HelperLink::from(QUrl(c.text)), c.link) << c.name << " (as a URL)";
    }
}

TEST(HelperLink, BuildsEachLinkAsItsText)
{
    EXPECT_EQ(HelperLink::hello().url(), QUrl("tandrelhome://hello"));
    EXPECT_EQ(HelperLink::stop().text(), "tandrelhome://stop");
    EXPECT_EQ(HelperLink::show().text(), "tandrelhome://show");
    EXPECT_EQ(HelperLink::start().text(), "tandrelhome://start");
    EXPECT_EQ(HelperLink::pair("7KQ4-MZ2P").text(), "tandrelhome://pair#7KQ4-MZ2P");
    EXPECT_EQ(MacAppLink::ready(nonce).text(), "tandrelmac://home-helper#" + nonce);
    EXPECT_EQ(MacAppLink::running().url(), QUrl("tandrelmac://home-helper-on"));
    EXPECT_EQ(HelperLink::desktopEntry(), "app.tandrel.home.desktop");
    // Each link reads back as itself.
    for (const HelperLink& link : { HelperLink::hello(), HelperLink::stop(), HelperLink::pair("7KQ4-MZ2P") })
        EXPECT_EQ(HelperLink::from(link.url()), link) << link.text().toStdString();
    EXPECT_EQ(MacAppLink::from(MacAppLink::ready(nonce).url()), MacAppLink::ready(nonce));
}

TEST(MacAppLink, ParsesTheAppsLinks)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<MacAppLink> link;
    };
    // Scheme and host ignore letter case, but the nonce keeps its own. The plus, slash and padding
    // cases put one character after nonce.left(42), which makes 43 again, so it is the character
    // that gets them refused and not the length.
    const Case cases[] = {
        { "ready keeps the letter case", "tandrelmac://home-helper#" + nonce, MacAppLink::ready(nonce) },
        { "host and scheme in capitals", "TANDRELMAC://HOME-HELPER#" + nonce, MacAppLink::ready(nonce) },
        { "42 characters", "tandrelmac://home-helper#" + nonce.left(42), std::nullopt },
        { "44 characters", "tandrelmac://home-helper#" + nonce + "A", std::nullopt },
        { "a plus", "tandrelmac://home-helper#" + nonce.left(42) + "+", std::nullopt },
        { "a slash", "tandrelmac://home-helper#" + nonce.left(42) + "/", std::nullopt },
        { "padding", "tandrelmac://home-helper#" + nonce.left(42) + "=", std::nullopt },
        { "no fragment", "tandrelmac://home-helper", std::nullopt },
        { "running", "tandrelmac://home-helper-on", MacAppLink::running() },
        { "running in capitals", "TANDRELMAC://HOME-HELPER-ON", MacAppLink::running() },
        { "running ignores a fragment", "tandrelmac://home-helper-on#whatever", MacAppLink::running() },
        { "the connect link", "tandrelmac://connect?code=7KQ4-MZ2P", std::nullopt },
        { "no host", "tandrelmac:home-helper", std::nullopt },
        { "the helper's scheme", "tandrelhome://home-helper-on", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacAppLink::parse(c.text), c.link) << c.name;
}

TEST(HelperNonce, MakesFreshBase64URLNoncesOf43Characters)
{
    const std::optional<QString> first = HelperNonce::make();
    // make() gives an optional, so a failed one must end the test here, before the loop
    // dereferences it.
    ASSERT_TRUE(first);
    for (int i = 0; i < 64; ++i) {
        const std::optional<QString> made = HelperNonce::make();
        ASSERT_TRUE(made);
        // Base64 carries 6 bits a character, so 43 characters without padding are what 32 bytes
        // need: 256 / 6, rounded up.
        EXPECT_EQ(made->size(), 43);
        EXPECT_FALSE(made->contains('='));
        EXPECT_TRUE(HelperNonce::isValid(*made)) << made->toStdString();
        // Compares with the first nonce alone, which shows that make() doesn't hand out one fixed
        // value. The 64 later ones aren't compared with each other.
        EXPECT_NE(*made, *first);
    }
}

TEST(HelperNonce, ChecksTheFormInUTF8Bytes)
{
    EXPECT_TRUE(HelperNonce::isValid(nonce));
    EXPECT_FALSE(HelperNonce::isValid(nonce + "="));
    EXPECT_FALSE(HelperNonce::isValid(nonce.left(42)));
    // 42 characters and one of two bytes: 43 characters, 44 bytes.
    EXPECT_FALSE(HelperNonce::isValid(nonce.left(42) + QStringLiteral("é")));
    // The hash is written as 64 lower-case hex digits, the length that the 80-byte body in the
    // handoff test counts on.
    EXPECT_EQ(HelperNonce::hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
