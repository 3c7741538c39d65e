/*
 * Checks how WalletPassFile::read takes a pass from a request: it refuses links, decodes base64
 * data and shortens the sender.
 */
#include "DeviceBridge/Wallet/WalletPassFile.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

const QString neverDownloads = QStringLiteral(
    "This device never downloads a pass. Ask your AI agent to try again; Tandrel fetches the link and sends the file.");
const QString notBase64 = QStringLiteral("The pass file isn't valid base64.");

Args args(std::initializer_list<std::pair<QString, JSONValue>> pairs)
{
    return Args(*JSONValue::object(pairs).object());
}

TEST(WalletPassFileTest, RefusesALinkAndDataThatIsNotBase64)
{
    struct Case {
        const char* name;
        Args arguments;
        QString message;
    } const cases[] = {
        { "a link, even with data", args({ { "url", "https://example.com/p.pkpass" }, { "data", "UEsDBA==" } }),
            neverDownloads },
        { "a link alone", args({ { "url", "" } }), neverDownloads },
        { "no data", args({}), notBase64 },
        { "data not a string", args({ { "data", 12 } }), notBase64 },
        { "only blanks", args({ { "data", " \n\t " } }), notBase64 },
        { "broken padding", args({ { "data", "UEs=DBA" } }), notBase64 },
        { "nothing but foreign characters", args({ { "data", "%%%***" } }), notBase64 },
    };
    // The link is looked at before the data, so valid data doesn't rescue a request with a "url"
    // text, even an empty one. Missing, blank or undecodable data, or data of another type, shares
    // one message.
    for (const Case& c : cases) {
        try {
            WalletPassFile::read(c.arguments);
            ADD_FAILURE() << c.name;
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error, ExecutorError(c.message, ErrorCode::failed)) << c.name;
        }
    }
}

TEST(WalletPassFileTest, DecodesWrappedBase64AndCutsTheSender)
{
    // Line breaks and blanks inside the data are skipped: the 16 remaining characters decode to 12
    // bytes. The url is a number here, so it doesn't count as a link. The sender is cut from 300
    // characters to 253.
    const WalletPassFile pass = WalletPassFile::read(
        args({ { "data", "UEsD\r\nBBQA AAgI\n AAAA" }, { "url", 5 }, { "from", QString(300, u'f') } }));
    EXPECT_EQ(pass.data, QByteArray::fromHex("504b03041400000808000000"));
    EXPECT_EQ(pass.from, QString(253, u'f'));

    // Data without its closing padding is accepted. An empty sender, or one that is no text, reads
    // as absent.
    EXPECT_EQ(WalletPassFile::read(args({ { "data", "UEsDBA" }, { "from", "" } })).from, std::nullopt);
    EXPECT_EQ(WalletPassFile::read(args({ { "data", "UEsDBA" }, { "from", true } })).from, std::nullopt);
}

} // namespace
