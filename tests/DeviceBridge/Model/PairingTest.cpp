/*
 * Checks how a pairing code is cleaned up when typed, how it is found in web and app links, and
 * what opening such a link leads to. The three steps build on each other: a code taken from a link
 * is given in the normalized form, and the link action carries that same form.
 */
#include "DeviceBridge/Model/Pairing.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(Pairing, NormalizesTypedCodes)
{
    const struct {
        QString typed;
        std::optional<QString> code;
    } cases[] = {
        { "7kq4 mz2p", "7KQ4-MZ2P" },
        { "7KQ4-MZ2P", "7KQ4-MZ2P" },
        { " 7-k-q-4-m-z-2-p. ", "7KQ4-MZ2P" },
        { "7kq4mz2", std::nullopt },
        { "7kq4mz2pq", std::nullopt },
        { "", std::nullopt },
        // Full upper-casing: the sharp s counts as two letters, accented letters are dropped.
        { QString::fromUtf16(u"stra\u00dfe1"), "STRA-SSE1" },
        { QString::fromUtf16(u"\u00dfab12cd"), "SSAB-12CD" },
        { QString::fromUtf16(u"\u00e9abcd1234"), "ABCD-1234" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(Pairing::normalize(c.typed), c.code);
    }
}

TEST(Pairing, ReadsCodesFromWebAndAppLinksAsWritten)
{
    const std::optional<QString> host = QStringLiteral("connect.example.com");
    const QString scheme = QStringLiteral("tandrelmac");
    // The two kinds of link keep the code in different places. A web link needs the given host, in
    // any case, the exact path "/pair", and the code in the fragment. An app link needs the
    // scheme, in any case, "pair" in lower case after the two slashes, and the code in the query,
    // where the first "code" wins.
    const struct {
        const char* link;
        // Without a host no web link is accepted, while app links still work.
        std::optional<QString> host;
        std::optional<QString> code;
    } cases[] = {
        { "https://CONNECT.example.com/pair#7kq4mz2p", host, "7KQ4-MZ2P" },
        { "https://user@connect.example.com:443/pair#7KQ4-MZ2P", host, "7KQ4-MZ2P" },
        { "https://connect.example.com/pair/#7kq4mz2p", host, std::nullopt },
        { "https://connect.example.com/Pair#7kq4mz2p", host, std::nullopt },
        { "https://other.example.com/pair#7kq4mz2p", host, std::nullopt },
        { "https://connect.example.com/pair#7kq4mz2p", std::nullopt, std::nullopt },
        { "https://connect.example.com/pair", host, std::nullopt },
        { "https://connect.example.com/pair?code=7kq4mz2p", host, std::nullopt },
        // The fragment is not percent-decoded: ten letters and digits remain.
        { "https://connect.example.com/pair#7KQ4%20MZ2P", host, std::nullopt },
        // Only the exact scheme "https" is a web link; "HTTPS" is not the app's scheme either.
        { "HTTPS://connect.example.com/pair#7kq4mz2p", host, std::nullopt },
        { "http://connect.example.com/pair#7kq4mz2p", host, std::nullopt },
        { "TANDRELMAC://pair?code=7kq4mz2p", host, "7KQ4-MZ2P" },
        { "tandrelmac://pair?code=7KQ4%20MZ2P", std::nullopt, "7KQ4-MZ2P" },
        { "tandrelmac://pair?other=1&code=7kq4mz2p&code=aaaabbbb", host, "7KQ4-MZ2P" },
        { "tandrelmac://Pair?code=7kq4mz2p", host, std::nullopt },
        { "tandrelmac://pair?Code=7kq4mz2p", host, std::nullopt },
        { "tandrelmac://pair?code", host, std::nullopt },
        { "tandrelmac://pair?code=123", host, std::nullopt },
        { "tandrelmac://pair", host, std::nullopt },
        { "tandrelmac:pair?code=7kq4mz2p", host, std::nullopt },
        { "othermac://pair?code=7kq4mz2p", host, std::nullopt },
        { "not a link", host, std::nullopt },
        { "", host, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(Pairing::code(QString::fromUtf8(c.link), c.host, scheme), c.code);
    }
    // Without an app scheme only web links count.
    EXPECT_EQ(Pairing::code("tandrelmac://pair?code=7kq4mz2p", host, QString()), std::nullopt);
    EXPECT_EQ(Pairing::code("https://connect.example.com/pair#7kq4mz2p", host, QString()), "7KQ4-MZ2P");
}

TEST(Pairing, LinkActionDependsOnWhetherTheDeviceIsPaired)
{
    const std::optional<QString> host = QStringLiteral("connect.example.com");
    const QString link = QStringLiteral("https://connect.example.com/pair#7kq4mz2p");
    // The action carries the normalized code, not the text as it stood in the link.
    EXPECT_EQ(Pairing::linkAction(link, host, "tandrelmac", false), Pairing::LinkAction::confirm("7KQ4-MZ2P"));
    EXPECT_EQ(Pairing::linkAction(link, host, "tandrelmac", true), Pairing::LinkAction::alreadyPaired());
    EXPECT_EQ(Pairing::linkAction("https://connect.example.com/", host, "tandrelmac", false),
              Pairing::LinkAction::notAPairingLink());
    // The link is judged before the pairing state: a link without a code gives the same answer on
    // a paired device as on an unpaired one.
    EXPECT_EQ(Pairing::linkAction("https://connect.example.com/", host, "tandrelmac", true),
              Pairing::LinkAction::notAPairingLink());
}
