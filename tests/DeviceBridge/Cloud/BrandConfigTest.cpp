/*
 * Builds BrandConfig from dictionaries with bundle keys and checks which ones are refused and
 * which addresses follow from the rest. A name and an https connector are required, and without
 * either there is no configuration; an unusable support address merely leaves supportURL empty.
 * The account address derives from the connector, the setup and privacy addresses from the support
 * site, so these are missing when there is no site.
 */
#include "DeviceBridge/Cloud/BrandConfig.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// Returns a copy, since the JSONValue it is read from is a temporary that ends with the statement.
JSONObject info(std::initializer_list<std::pair<QString, JSONValue>> pairs)
{
    return *JSONValue::object(pairs).object();
}

} // namespace

TEST(BrandConfig, ReadsTheDisplayNameAndRequiresAnExactHttpsConnector)
{
    struct Case {
        const char* name;
        JSONObject info;
        std::optional<QString> displayName; // none: no configuration
    };
    const JSONValue url = "https://svc.example/api";
    // A display name that is not text falls back to the bundle name, while an empty bundle name is
    // still a name. The scheme is judged on the text as written: QUrl turns schemes into lower
    // case, so a check on the parsed address would let the upper-case row pass.
    const Case cases[] = {
        { "display name wins", info({ { "CFBundleDisplayName", "Shown" }, { "CFBundleName", "Name" }, { "BridgeConnectorURL", url } }), "Shown" },
        { "bundle name as fallback", info({ { "CFBundleName", "Name" }, { "BridgeConnectorURL", url } }), "Name" },
        { "display name not text", info({ { "CFBundleDisplayName", 3 }, { "CFBundleName", "Name" }, { "BridgeConnectorURL", url } }), "Name" },
        { "empty name counts", info({ { "CFBundleName", "" }, { "BridgeConnectorURL", url } }), "" },
        { "no name", info({ { "BridgeConnectorURL", url } }), std::nullopt },
        { "no connector", info({ { "CFBundleName", "N" } }), std::nullopt },
        { "connector not text", info({ { "CFBundleName", "N" }, { "BridgeConnectorURL", 1 } }), std::nullopt },
        { "http", info({ { "CFBundleName", "N" }, { "BridgeConnectorURL", "http://svc.example" } }), std::nullopt },
        { "wss", info({ { "CFBundleName", "N" }, { "BridgeConnectorURL", "wss://svc.example" } }), std::nullopt },
        { "upper-case scheme", info({ { "CFBundleName", "N" }, { "BridgeConnectorURL", "HTTPS://svc.example" } }), std::nullopt },
        { "no scheme", info({ { "CFBundleName", "N" }, { "BridgeConnectorURL", "svc.example/api" } }), std::nullopt },
        { "not a URL", info({ { "CFBundleName", "N" }, { "BridgeConnectorURL", "https://svc example" } }), std::nullopt },
    };
    for (const Case& c : cases) {
        const auto config = BrandConfig::fromInfo(c.info);
        // Presence is compared first and ends the test on a mismatch, so the expected name below
        // is dereferenced only when there is one.
        ASSERT_EQ(config.has_value(), c.displayName.has_value()) << c.name;
        if (config) {
            EXPECT_EQ(config->displayName, *c.displayName) << c.name;
        }
    }
}

TEST(BrandConfig, DerivesAddressesFromTheConnectorAndTheSupportSite)
{
    const auto bare = BrandConfig::fromInfo(info({ { "CFBundleName", "N" }, { "BridgeConnectorURL", "https://svc.example/api/" } }));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->connectorURL, QUrl("https://svc.example/api/")) << "kept as written, trailing slash and all";
    EXPECT_FALSE(bare->supportURL);
    EXPECT_FALSE(bare->setupURL());
    EXPECT_FALSE(bare->privacyURL());
    EXPECT_FALSE(bare->privacyPage(QStringLiteral("data")));
    // One slash joins the path to the connector, whether or not the connector ends in one; the
    // copy without it must give the same address.
    EXPECT_EQ(bare->accountURL(), QUrl("https://svc.example/api/account"));
    BrandConfig noSlash = *bare;
    noSlash.connectorURL = QUrl("https://svc.example/api");
    EXPECT_EQ(noSlash.accountURL(), QUrl("https://svc.example/api/account"));
    // The copies differ in nothing but the trailing slash of connectorURL, so equality has to look
    // at that field exactly.
    EXPECT_NE(noSlash, *bare);

    const auto full = BrandConfig::fromInfo(info({ { "CFBundleName", "N" },
                                                   { "BridgeConnectorURL", "https://svc.example" },
                                                   { "BridgeSupportURL", "http://help.example:8080/help?a=1#top" } }));
    ASSERT_TRUE(full && full->supportURL);
    // Scheme, host and port of the support address are kept, and its path, query and fragment are
    // replaced: /help?a=1#top becomes /docs/setup/. Unlike the connector, the support site may use
    // plain http.
    EXPECT_EQ(full->setupURL(), QUrl("http://help.example:8080/docs/setup/"));
    EXPECT_EQ(full->privacyURL(), QUrl("http://help.example:8080/privacy"));
    EXPECT_EQ(full->privacyPage(QStringLiteral("data")), QUrl("http://help.example:8080/privacy#data"));
    // Without a topic no fragment is added, not even an empty one.
    EXPECT_EQ(full->privacyPage(std::nullopt), full->privacyURL());

    const auto badSupport = BrandConfig::fromInfo(info({ { "CFBundleName", "N" },
                                                         { "BridgeConnectorURL", "https://svc.example" },
                                                         { "BridgeSupportURL", "http://bad host" } }));
    // The blank in the host spoils the support address alone; name and connector are good, so the
    // configuration stands.
    ASSERT_TRUE(badSupport);
    EXPECT_FALSE(badSupport->supportURL);
}
