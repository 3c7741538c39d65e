#include "DeviceBridge/Model/AppInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

TEST(AppInfoTest, DisplayNameFallsBackInOrder)
{
    EXPECT_EQ(AppInfo(JSONObject { { "CFBundleDisplayName", "Tandrel" }, { "CFBundleName", "tandrel" } }).displayName(),
        "Tandrel");
    EXPECT_EQ(
        AppInfo(JSONObject { { "CFBundleDisplayName", 3 }, { "CFBundleName", "tandrel" } }).displayName(), "tandrel");
    EXPECT_EQ(AppInfo().displayName(), "App");
}

TEST(AppInfoTest, TheIdentifierIsMacWithoutANonEmptyText)
{
    EXPECT_EQ(AppInfo(JSONObject { { "CFBundleIdentifier", "app.tandrel" } }).identifier(), "app.tandrel");
    EXPECT_EQ(AppInfo(JSONObject { { "CFBundleIdentifier", "" } }).identifier(), "mac");
    EXPECT_EQ(AppInfo(JSONObject { { "CFBundleIdentifier", 7 } }).identifier(), "mac");
    EXPECT_EQ(AppInfo().identifier(), "mac");
}

TEST(AppInfoTest, FormatsTheShortVersionAndTheBuild)
{
    const struct {
        const char* name;
        JSONObject info;
        std::optional<QString> text;
    } cases[] = {
        { "both", { { "CFBundleShortVersionString", "1.4" }, { "CFBundleVersion", "87" } }, "1.4 (87)" },
        { "empty build", { { "CFBundleShortVersionString", "2.0" }, { "CFBundleVersion", "" } }, "2.0" },
        { "build not text", { { "CFBundleShortVersionString", "2.0" }, { "CFBundleVersion", 5 } }, "2.0" },
        { "no short version", { { "CFBundleVersion", "87" } }, std::nullopt },
        { "short version a number", { { "CFBundleShortVersionString", 2 } }, std::nullopt },
        { "empty short version", { { "CFBundleShortVersionString", "" } }, std::nullopt },
        { "empty dictionary", {}, std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(AppInfo(row.info).version(), row.text) << row.name;
}

TEST(AppInfoTest, SupportBaseDropsTheLastPathComponent)
{
    const struct {
        const char* name;
        JSONObject info;
        std::optional<QUrl> expected;
    } cases[] = {
        { "page under a folder", { { "BridgeSupportURL", "https://help.example/docs/start?x=1" } },
            QUrl("https://help.example/docs/") },
        { "folder with a slash", { { "BridgeSupportURL", "https://help.example/docs/" } },
            QUrl("https://help.example/") },
        { "site root", { { "BridgeSupportURL", "https://help.example" } }, QUrl("https://help.example/") },
        { "missing", {}, std::nullopt },
        { "not text", { { "BridgeSupportURL", true } }, std::nullopt },
        { "not an address", { { "BridgeSupportURL", "help pages" } }, std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(AppInfo(row.info).supportBaseURL(), row.expected) << row.name;
}

TEST(AppInfoTest, TheAppleHomePageIsAnAbsoluteAddressOrNone)
{
    const struct {
        const char* name;
        JSONObject info;
        std::optional<QUrl> expected;
    } cases[] = {
        { "a page", { { "TDAppleHomeGetURL", "https://get.example/home?from=mac" } }, QUrl("https://get.example/home?from=mac") },
        { "missing", {}, std::nullopt },
        { "empty", { { "TDAppleHomeGetURL", "" } }, std::nullopt },
        { "not text", { { "TDAppleHomeGetURL", 1 } }, std::nullopt },
        { "not an address", { { "TDAppleHomeGetURL", "the helper's page" } }, std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(AppInfo(row.info).appleHomeGetURL(), row.expected) << row.name;
}

TEST(AppInfoTest, ThePathIsTheOneTheEnvironmentNames)
{
    qputenv("TANDREL_INFO", "/elsewhere/Info.json");
    EXPECT_EQ(AppInfo::path(), "/elsewhere/Info.json");
    qunsetenv("TANDREL_INFO");
    EXPECT_TRUE(AppInfo::path().endsWith("/Info.json"));
}

TEST(AppInfoTest, AFileThatCannotBeUsedIsRefusedWithASentenceNamingIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Info.json");
    const auto write = [&path](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write(R"({"CFBundleName":"Tandrel","CFBundleVersion":"7"})");
    EXPECT_EQ(
        AppInfo::read(path).members(), (JSONObject { { "CFBundleName", "Tandrel" }, { "CFBundleVersion", "7" } }));

    const struct {
        const char* name;
        std::optional<QByteArray> contents; // none: no file
        const char* says;
    } cases[] = {
        { "missing", std::nullopt, "There is no information file at " },
        { "not JSON", QByteArray("CFBundleName = Tandrel"), " is not JSON: " },
        { "an array", QByteArray(R"(["CFBundleName","Tandrel"])"), " holds no JSON object" },
        { "a text", QByteArray(R"("Tandrel")"), " holds no JSON object" },
    };
    for (const auto& row : cases) {
        QFile::remove(path);
        if (row.contents)
            write(*row.contents);
        try {
            AppInfo::read(path);
            ADD_FAILURE() << row.name << ": read";
        } catch (const AppInfo::FileError& error) {
            EXPECT_TRUE(error.sentence().contains(row.says)) << row.name << ": " << error.what();
            EXPECT_TRUE(error.sentence().contains(path)) << row.name << ": " << error.what();
        }
    }

    QFile::remove(path);
    ASSERT_TRUE(QDir().mkdir(path));
    try {
        AppInfo::read(path);
        ADD_FAILURE() << "a folder read as an information file";
    } catch (const AppInfo::FileError& error) {
        EXPECT_TRUE(error.sentence().startsWith("The information file " + path + " cannot be read: ")) << error.what();
    }
}
