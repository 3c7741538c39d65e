#include "DeviceBridge/Model/SHA256Hex.h"
#include "HeadlessHarness.h"
#include "HomeHelperKit/HelperController.h"
#include "Platform/SettingsDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

const QByteArray issuedCode = "HQ7K-2M4P";
const QByteArray helperToken = "helper-token-31";

// The Mac program and the Apple Home helper as children, each found by the other through its
// desktop entry, against a service that issues one pair code for the nonce hash the Mac sends and
// pairs the helper only with that code and the nonce behind the hash.
class HomeHandOffEndToEndTest : public HeadlessHarness {
protected:
    HomeHandOffEndToEndTest()
    {
        serveDevice();
        const QByteArray bin = QCoreApplication::applicationDirPath().toUtf8();
        writeFile(home.filePath("HomeInfo.json"),
            QStringLiteral(R"({"CFBundleIdentifier":"app.tandrel.home","CFBundleName":"Tandrel Home",)"
                           R"("CFBundleShortVersionString":"1.0","BridgeConnectorURL":"%1"})")
                .arg(service.url().toString())
                .toUtf8());
        const QString applications = home.filePath(".local/share/applications");
        QDir().mkpath(applications);
        writeFile(applications + "/app.tandrel.mac.desktop",
            "[Desktop Entry]\nType=Application\nName=Tandrel\nExec=\"" + bin
                + "/tandrel-headless\" --open %u\nMimeType=x-scheme-handler/tandrelmac;\n");
        writeFile(applications + "/app.tandrel.home.desktop",
            "[Desktop Entry]\nType=Application\nName=Tandrel Home\nExec=\"" + bin
                + "/tandrel-home-helper\" %u\nMimeType=x-scheme-handler/tandrelhome;\n");
        QDir().mkpath(home.filePath(".config"));
        writeFile(home.filePath(".config/mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/tandrelmac=app.tandrel.mac.desktop\n"
            "x-scheme-handler/tandrelhome=app.tandrel.home.desktop\n");

        service.on("POST", "/device/pair-code", [this](const RecordedRequest& request) {
            if (request.header("Authorization") != "Bearer " + deviceToken)
                return Reply::json(401, R"({"error":"Unauthorized"})");
            nonceHash = JSONValue::parse(request.body)["nonceHash"]->stringValue().value_or(QString());
            return Reply::json(200, R"({"code":")" + issuedCode + R"("})");
        });
        service.on("POST", "/device/pair", [this](const RecordedRequest& request) {
            const JSONValue body = JSONValue::parse(request.body);
            const auto nonce = body["nonce"] ? body["nonce"]->stringValue() : std::nullopt;
            if (!nonce)
                return Reply::json(200, pairAnswer);
            if (body["code"] != JSONValue(QString::fromLatin1(issuedCode)) || nonceHash.isEmpty()
                || SHA256Hex::hash(*nonce) != nonceHash)
                return Reply::json(404, R"({"error":"No such code."})");
            return Reply::json(200,
                R"json({"device":{"id":"h1","name":"Home","platform":"macos","createdAt":1,"hub":true},"token":")json"
                    + helperToken + R"("})");
        });
        service.on("POST", "/device/hub", Reply::json(200, R"({"hub":true})"));
    }

    ~HomeHandOffEndToEndTest() override
    {
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished(10'000);
        }
    }

    // The helper's running copy, started by the test so that it ends with the test; the Mac's links
    // reach it through later starts.
    void startHelper()
    {
        helper.setProcessEnvironment(environment());
        helper.setProgram(QCoreApplication::applicationDirPath() + "/tandrel-home-helper");
        QObject::connect(&helper, &QProcess::readyReadStandardError, [this] { helperErrors += helper.readAllStandardError(); });
        helper.start();
        ASSERT_TRUE(helper.waitForStarted(10'000));
        ASSERT_TRUE(waitUntil([this] { return helperErrors.contains("Apple Home: not paired"); })) << helperErrors.constData();
    }

    // "tandrel-headless --open URL" as a start of its own.
    int open(const QString& url, QByteArray& said)
    {
        QProcess sender;
        sender.setProcessEnvironment(environment());
        sender.start(QCoreApplication::applicationDirPath() + "/tandrel-headless", { "--open", url });
        EXPECT_TRUE(sender.waitForStarted(10'000));
        EXPECT_TRUE(waitUntil([&sender] { return sender.state() == QProcess::NotRunning; }));
        said = sender.readAllStandardError();
        return sender.exitCode();
    }

    QProcess helper;
    QByteArray helperErrors;
    QString nonceHash;
};

TEST_F(HomeHandOffEndToEndTest, TheMacHandsAppleHomeToTheHelperThroughOnePairCode)
{
    JobLink link(service);
    startHelper();
    start({ "--pair", "abcd-2345", "--name", "Studio", "--on", "home" });

    ASSERT_TRUE(waitUntil([this] { return !service.requests("/device/hub").empty(); }))
        << errors.constData() << helperErrors.constData();
    const auto codes = service.requests("/device/pair-code");
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes.front().header("Authorization"), "Bearer " + deviceToken);
    const auto pairs = service.requests("/device/pair");
    ASSERT_EQ(pairs.size(), 2u);
    const JSONValue helperPairing = JSONValue::parse(pairs.back().body);
    EXPECT_EQ(helperPairing["code"], JSONValue(QString::fromLatin1(issuedCode)));
    EXPECT_EQ(helperPairing["name"], JSONValue(HelperController::deviceName(QSysInfo::machineHostName())));
    EXPECT_EQ(service.requests("/device/hub").front().header("Authorization"), "Bearer " + helperToken);

    // The helper's own link comes up and says what it can do.
    ASSERT_TRUE(waitUntil([this] {
        for (const RecordedRequest& request : service.requests("/device/ws"))
            if (request.header("Authorization") == "Bearer " + helperToken)
                return true;
        return false;
    })) << helperErrors.constData();
    ASSERT_TRUE(waitUntil([&link] {
        for (const auto& each : link.peer.links())
            if (!each->texts.empty() && each->texts.front().contains(R"("home")"))
                return true;
        return false;
    })) << helperErrors.constData();

    ASSERT_TRUE(waitUntil([this] { return activity().contains("pairing: Apple Home: on"); })) << errors.constData();
    const QStringList lines = activity();
    const qsizetype settingUp = lines.indexOf("setting: Apple Home: setting up");
    EXPECT_NE(settingUp, -1) << lines.join('\n').toStdString();
    EXPECT_LT(settingUp, lines.indexOf("pairing: Apple Home: on")) << lines.join('\n').toStdString();
    EXPECT_EQ(SettingsDefaults(home.filePath(".config/Tandrel/Tandrel.conf")).boolValue("home.helper.on"), true);

    // A link nobody asked for is turned away.
    QByteArray said;
    EXPECT_EQ(open("tandrelmac://home-helper-on", said), 0) << said.constData();
    EXPECT_TRUE(waitUntil([this] {
        return activity().contains("declined: Apple Home: a link arrived that wasn't asked for, so it was ignored");
    })) << activity().join('\n').toStdString();
}

TEST_F(HomeHandOffEndToEndTest, OpeningALinkNeedsARunningMacProgram)
{
    QByteArray said;
    EXPECT_EQ(open("tandrelmac://home-helper-on", said), 1);
    EXPECT_TRUE(said.contains("Tandrel is not running.")) << said.constData();
}

} // namespace
