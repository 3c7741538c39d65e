/*
 * Checks the two steps that turn a link into a request id: isRequestID judges the id text, and
 * ConnectLink::requestID judges the whole address and hands back its fragment. Two forms pass:
 * https on a listed host with the path /connect, and the app's scheme with the host connect; a
 * trailing slash is allowed in both. An added user, port, query or further path makes the result
 * nullopt.
 */
#include "DeviceBridge/Cloud/ConnectLink.h"

#include "DeviceBridge/Cloud/AppConnectAPI.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// Exactly 22 characters with both cases, a digit, "-" and "_"; the invalid ids are made by
// shortening or extending it.
const QString id = QStringLiteral("Ab0-_cdEFghIJklMNopQRs");
// The second host is in mixed case, so the comparison must ignore case in the list as well as in
// the link. The empty entry must not upset the matching of the others.
const QStringList hosts { QStringLiteral("connect.example.test"), QStringLiteral("Alt.Example.Test"), QString() };
const QString appScheme = QStringLiteral("tandrelmac");

} // namespace

TEST(ConnectLink, RequestIDsAreTwentyTwoURLSafeCharacters)
{
    // The rows from "plus" to "non-ASCII letter" swap the 22nd character, so the length is right
    // and the alphabet alone decides. The last row looks like 22 characters but holds 23 code
    // units.
    const struct {
        const char* name;
        QString text;
        bool valid;
    } cases[] = {
        { "22 of every kind", id, true },
        { "21", id.left(21), false },
        { "23", id + u'a', false },
        { "empty", QString(), false },
        { "plus", id.left(21) + u'+', false },
        { "slash", id.left(21) + u'/', false },
        { "equals", id.left(21) + u'=', false },
        { "dot", id.left(21) + u'.', false },
        { "space", id.left(21) + u' ', false },
        { "percent", id.left(21) + u'%', false },
        { "non-ASCII letter", id.left(21) + u'\u00e9', false },
        { "letter with a combining mark", id.left(21) + QStringLiteral("e\u0301"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppConnectAPI::isRequestID(c.text), c.valid);
    }
}

TEST(ConnectLink, AcceptsOnlyTheTwoLinkFormsOnAcceptedHosts)
{
    // Scheme and host ignore case, but the path does not. Parts count by their presence, not their
    // content: an explicit :443 is refused although it is the https default, and so are an empty
    // query and an empty user.
    const struct {
        const char* name;
        QString link;
        bool accepted;
    } cases[] = {
        { "https on the connector host", "https://connect.example.test/connect#" + id, true },
        { "trailing slash", "https://connect.example.test/connect/#" + id, true },
        { "scheme and host in capitals", "HTTPS://CONNECT.Example.TEST/connect#" + id, true },
        { "host listed in capitals", "https://alt.example.test/connect#" + id, true },
        { "path in capitals", "https://connect.example.test/Connect#" + id, false },
        { "longer path", "https://connect.example.test/connect/x#" + id, false },
        { "no path", "https://connect.example.test#" + id, false },
        { "query", "https://connect.example.test/connect?x=1#" + id, false },
        { "empty query", "https://connect.example.test/connect?#" + id, false },
        { "port", "https://connect.example.test:443/connect#" + id, false },
        { "user", "https://ada@connect.example.test/connect#" + id, false },
        { "user and password", "https://ada:pw@connect.example.test/connect#" + id, false },
        { "empty user", "https://@connect.example.test/connect#" + id, false },
        { "another host", "https://evil.test/connect#" + id, false },
        { "a host that ends like one", "https://xconnect.example.test/connect#" + id, false },
        { "http", "http://connect.example.test/connect#" + id, false },
        { "invalid fragment", "https://connect.example.test/connect#" + id.left(21), false },
        { "escaped fragment", "https://connect.example.test/connect#" + id.left(20) + "%41", false },
        { "no fragment", "https://connect.example.test/connect", false },
        { "app link without a path", "tandrelmac://connect#" + id, true },
        { "app link with a slash", "tandrelmac://connect/#" + id, true },
        { "app link in capitals", "TandrelMac://CONNECT#" + id, true },
        { "app link with another path", "tandrelmac://connect/x#" + id, false },
        { "app link with another host", "tandrelmac://pair#" + id, false },
        { "app link with a port", "tandrelmac://connect:80#" + id, false },
        { "app link with a user", "tandrelmac://u@connect#" + id, false },
        { "app link with a query", "tandrelmac://connect?a#" + id, false },
        { "app link without a host", "tandrelmac:connect#" + id, false },
        { "another scheme", "ftp://connect#" + id, false },
        { "no scheme", "//connect.example.test/connect#" + id, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = ConnectLink::requestID(QUrl(c.link), hosts, appScheme);
        // An accepted link must give back the id unchanged, with its upper and lower case intact.
        EXPECT_EQ(found, c.accepted ? std::optional(id) : std::nullopt);
    }
}

TEST(ConnectLink, TheOneHostReaderTakesHttpsLinksOnly)
{
    const QString host = QStringLiteral("Connect.Example.Test");
    EXPECT_EQ(ConnectLink::requestID(QUrl("https://connect.example.test/connect#" + id), host), id);
    EXPECT_FALSE(ConnectLink::requestID(QUrl("tandrelmac://connect#" + id), host));
    // With nullopt as the app scheme the app form is turned off, even though this overload takes
    // it otherwise.
    EXPECT_FALSE(ConnectLink::requestID(QUrl("tandrelmac://connect#" + id), hosts, std::nullopt));
    // An empty host matches nothing, so a missing setting cannot open the reader to every host.
    EXPECT_FALSE(ConnectLink::requestID(QUrl("https://connect.example.test/connect#" + id), QString()));
}
