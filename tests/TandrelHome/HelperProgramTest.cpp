/*
 * Runs the real helper program as a child process and follows it through hand-off, pairing, Apple
 * Home jobs, restart, refusal and stop. The fixture gives each test a temporary home folder, a
 * local test service and a desktop entry that catches the links meant for the Mac app. Tests drive
 * the helper by starting it again with a link, then watch the requests at the service, the
 * recorded Mac links, the files it leaves and its error output. As the helper works in another
 * process, effects are waited for before they are checked. The Secret Service is shared between
 * tests, so the stored token is removed before and after each one.
 */
#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "HomeFixture.h"
#include "HomeHelperKit/HelperController.h"
#include "HomeHelperKit/HelperNonce.h"
#include "Platform/SecretServiceKeychain.h"
#include "support/JobLink.h"
#include "support/SecretServiceSession.h"
#include "support/TestCertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The later Authorization checks look for the token of this answer, which shows that the helper
// uses what pairing gave it.
const QByteArray pairAnswer = R"json({"device":{"id":"h1","name":"Studio (Home)","platform":"macos","createdAt":1,)json"
                              R"json("hub":true},"token":"helper-token-77"})json";

// The helper program as a child, with a home folder of its own, against the test service. The test
// stands in for the Mac app: its desktop entry for "tandrelmac" records each link it is given.
class HelperProgramTest : public testing::Test {
protected:
    // Everything the child may read has to be in place before the first start, so the folder is
    // filled and the service's answers are set here, not in the tests.
    HelperProgramTest()
    {
        // The connector address in this file points the helper at the local test service, whose
        // address is known only at run time.
        writeFile("HomeInfo.json",
            QStringLiteral(R"({"CFBundleIdentifier":"app.tandrel.home","CFBundleName":"Tandrel Home",)"
                           R"("CFBundleShortVersionString":"1.0","CFBundleVersion":"3","BridgeConnectorURL":"%1"})")
                .arg(service.url().toString())
                .toUtf8());
        writeFile(".local/share/tandrel-platform/home.json", homeFixture);
        // The script appends its first argument as a line of its own to mac-links in the home
        // folder, so several links can be told apart and their order is kept.
        writeFile("bin/record-mac", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$HOME/mac-links\"\n");
        // The script needs the execute permission, or the desktop entry could not run it and no
        // link would be recorded.
        QFile::setPermissions(home.filePath("bin/record-mac"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The %u in Exec is replaced by the link being opened, which reaches the script as its
        // first argument. The entry in mimeapps.list below makes this the default for the scheme.
        writeFile(".local/share/applications/app.tandrel.mac.desktop",
            "[Desktop Entry]\nType=Application\nName=Tandrel\nExec=\"" + home.filePath("bin/record-mac").toUtf8()
                + "\" %u\nMimeType=x-scheme-handler/tandrelmac;\n");
        writeFile(".config/mimeapps.list", "[Default Applications]\nx-scheme-handler/tandrelmac=app.tandrel.mac.desktop\n");
        QDir().mkpath(home.filePath("runtime"));
        // The runtime directory has to belong to its user alone, with mode 0700, as the XDG rules
        // ask of XDG_RUNTIME_DIR.
        QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
        service.on("POST", "/device/hub", Reply::json(200, R"({"hub":true})"));
        service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
        service.on("POST", "/device/result", Reply::json(200, "{}"));
    }

    // Children still running are ended here, while the members exist: their output handler appends
    // to errors, which is destroyed before programs because it is declared after it.
    ~HelperProgramTest() override
    {
        for (auto& program : programs) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(10'000);
            }
        }
        // The destructor also runs when SetUp failed, and then there may be no Secret Service to
        // remove a token from.
        if (SecretServiceSession::shared().started())
            tokens()->remove();
    }

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no helper is started without a Secret
        // Service.
        ASSERT_TRUE(SecretServiceSession::shared().started()) << SecretServiceSession::shared().failure().toStdString();
        // The Secret Service outlives one test: start from no helper token.
        tokens()->remove();
    }

    // Opens the token store from the test's side, under the same identifier as CFBundleIdentifier
    // in HomeInfo.json, so a test can clear or read what the helper keeps.
    std::shared_ptr<KeychainTokenStore> tokens() const
    {
        return std::make_shared<KeychainTokenStore>(KeychainTokenStore::deviceToken(
            std::make_shared<SecretServiceKeychain>(SecretServiceKeychain::defaultCollection), "app.tandrel.home"));
    }

    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        const QString path = home.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }
    // A missing file reads as empty. This lets the tests poll for mac-links before the first link
    // has been written.
    QByteArray readFile(const QString& relative) const
    {
        QFile file(home.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts the helper with its surroundings replaced and keeps it in programs. The returned
    // reference stays valid when more programs are started, since the vector moves the pointers
    // and not the processes.
    QProcess& start(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Inherited XDG folders would win over HOME and lead the child to the developer's own
        // files. Without them the defaults below HOME apply, such as .config and .local/share.
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS" })
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        // The fixture never creates this folder, so desktop entries installed on the machine can't
        // answer in place of the recorded one.
        environment.insert("XDG_DATA_DIRS", home.filePath("system"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", SecretServiceSession::shared().busAddress());
        environment.insert("TANDREL_HOME_INFO", home.filePath("HomeInfo.json"));
        // Makes the child trust the certificate authority of the test service.
        environment.insert("SSL_CERT_FILE", TestCertificates::trusted().caFile);
        environment.insert("LANG", "C.UTF-8");
        const QString source = qEnvironmentVariable("TANDREL_SOURCE_DIR", QStringLiteral(TANDREL_SOURCE_DIR));
        environment.insert("LSAN_OPTIONS", "suppressions=" + source + "/tests/lsan.supp:print_suppressions=0");
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        program->setProgram(QCoreApplication::applicationDirPath() + "/tandrel-home-helper");
        program->setArguments(arguments);
        QProcess* raw = program.get();
        // The error output of all children is gathered in one buffer. That serves both to wait for
        // a message and to explain a failed check.
        QObject::connect(raw, &QProcess::readyReadStandardError, [this, raw] { errors += raw->readAllStandardError(); });
        raw->start();
        EXPECT_TRUE(raw->waitForStarted(10'000));
        programs.push_back(std::move(program));
        return *raw;
    }

    // A later start that hands its link to the running helper and ends.
    int forward(const QString& url)
    {
        QProcess& program = start({ url });
        EXPECT_TRUE(waitUntil([&program] { return program.state() == QProcess::NotRunning; })) << errors.constData();
        return program.exitCode();
    }

    QStringList macLinks() const { return QString::fromUtf8(readFile("mac-links")).split('\n', Qt::SkipEmptyParts); }

    QList<QByteArray> bodies(const QByteArray& path) const
    {
        QList<QByteArray> list;
        for (const RecordedRequest& request : service.requests(path))
            list << request.body;
        return list;
    }

    // Sends a job over the helper's link and gives its outcome as text, to be compared with what
    // success() or failure() builds.
    std::string ask(const QString& id, const QString& kind, JSONObject args)
    {
        return outcome(link.ask(id, kind, std::move(args), true));
    }

    QTemporaryDir home;
    TestService service;
    // The link is built on the service and so has to be declared after it.
    JobLink link { service };
    std::vector<std::unique_ptr<QProcess>> programs;
    QByteArray errors;
};

TEST_F(HelperProgramTest, PairsThroughTheHandOffThenRunsAppleHomeJobsOnItsOwnLink)
{
    // The hello makes the helper open a link to the Mac app that carries a fresh nonce, here
    // caught by the recording script.
    QProcess& helper = start({ "tandrelhome://hello" });
    ASSERT_TRUE(waitUntil([this] { return !macLinks().isEmpty(); })) << errors.constData();
    const QString ready = macLinks().front();
    ASSERT_TRUE(ready.startsWith("tandrelmac://home-helper#")) << ready.toStdString();
    const QString nonce = ready.mid(QStringLiteral("tandrelmac://home-helper#").size());
    EXPECT_TRUE(HelperNonce::isValid(nonce)) << nonce.toStdString();

    // The pair link comes through a second start, which hands it over and ends.
    EXPECT_EQ(forward("tandrelhome://pair#7kq4mz2p"), 0) << errors.constData();
    // The hub request is the one waited for, and by then exactly one pairing must have been made.
    ASSERT_TRUE(waitUntil([this] { return !service.requests("/device/hub").empty(); })) << errors.constData();
    const auto pairs = service.requests("/device/pair");
    ASSERT_EQ(pairs.size(), 1u);
    const JSONValue pairing = JSONValue::parse(pairs.front().body);
    // The link's code 7kq4mz2p is sent in capitals with a hyphen after the fourth character.
    EXPECT_EQ(pairing["code"], JSONValue("7KQ4-MZ2P"));
    EXPECT_EQ(pairing["name"], JSONValue(HelperController::deviceName(QSysInfo::machineHostName())));
    EXPECT_EQ(pairing["platform"], JSONValue("macos"));
    // The nonce from the hello comes back with the pairing, which ties the two steps together.
    EXPECT_EQ(pairing["nonce"], JSONValue(nonce));
    EXPECT_EQ(bodies("/device/hub"), QList<QByteArray> { R"({"on":true})" });
    EXPECT_EQ(service.requests("/device/hub").front().header("Authorization"), "Bearer helper-token-77");

    // Its own link, under its own token, says what it can do.
    EXPECT_TRUE(link.capabilities().contains("home")) << errors.constData();
    EXPECT_EQ(service.requests("/device/ws").back().header("Authorization"), "Bearer helper-token-77");
    const QString autostart = ".config/autostart/app.tandrel.home.desktop";
    EXPECT_TRUE(readFile(autostart).contains("Exec=")) << readFile(autostart).constData();

    EXPECT_EQ(ask("l1", "home.list", {}), success(JSONValue::parse(homeFixtureList).objectValue().value()));
    EXPECT_EQ(ask("s1", "home.set", { { "accessory", "a1" }, { "characteristic", "brightness" }, { "value", 40 } }),
        success({ { "accessory", "a1" }, { "characteristic", "brightness" }, { "value", 40 } }));
    // The new value must also be in the home file, not just in the answer.
    EXPECT_TRUE(readFile(".local/share/tandrel-platform/home.json").contains("40"));
    EXPECT_EQ(ask("s2", "home.set", { { "accessory", "a1" }, { "characteristic", "brightness" }, { "value", 140 } }),
        failure("The highest value this setting takes is 100.", "invalid_input"));
    // The value 5 lies within the limits of 0 to 100, so the refusal comes from the rule about
    // this camera's speaker.
    EXPECT_EQ(ask("s3", "home.set", { { "accessory", "c1" }, { "characteristic", "volume" }, { "value", 5 } }),
        failure("Tandrel doesn't change “volume” of “Porch Camera”.", "not_allowed"));

    // A start link from anyone changes nothing.
    const size_t requestsBefore = service.requests().size();
    EXPECT_EQ(forward("tandrelhome://start"), 0);
    // The requests are counted after the helper has said that it ignored the link. Counting sooner
    // could pass just because the link had not been handled yet.
    ASSERT_TRUE(waitUntil([this] { return errors.contains("Ignored a start link"); })) << errors.constData();
    EXPECT_EQ(service.requests().size(), requestsBefore);

    // Killed and started again, it comes back on its stored token without pairing or hub mode.
    helper.kill();
    helper.waitForFinished(10'000);
    // Counted once the first helper has ended, so any further link must come from the second.
    const size_t linksBefore = link.peer.links().size();
    start({});
    // An open link alone is not enough: the capabilities are read next, so the wait also asks for
    // a first text.
    ASSERT_TRUE(waitUntil([&] { return link.peer.links().size() > linksBefore && !link.peer.last().texts.empty(); }))
        << errors.constData();
    EXPECT_TRUE(link.capabilities().contains("home"));
    EXPECT_EQ(service.requests("/device/pair").size(), 1u);
    EXPECT_EQ(service.requests("/device/hub").size(), 1u);

    EXPECT_EQ(forward("tandrelhome://stop"), 0);
    // The first hub request turned hub mode on, so the second is the one caused by the stop.
    ASSERT_TRUE(waitUntil([this] { return service.requests("/device/hub").size() == 2; })) << errors.constData();
    EXPECT_EQ(bodies("/device/hub").back(), R"({"on":false})");
    EXPECT_TRUE(waitUntil([this] { return link.peer.last().closed; }));
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(home.filePath(autostart)); }));
}

// The service forgets the helper: its link is refused with a 401. The helper stops Apple Home and
// says it is not paired, so the Mac's next hello starts a hand-off instead of hearing it runs.
TEST_F(HelperProgramTest, ALinkRefusedAsUnknownLeavesTheHelperNotPairedUntilHandedOffAgain)
{
    start({ "tandrelhome://hello" });
    ASSERT_TRUE(waitUntil([this] { return !macLinks().isEmpty(); })) << errors.constData();
    EXPECT_EQ(forward("tandrelhome://pair#7kq4mz2p"), 0) << errors.constData();
    ASSERT_TRUE(waitUntil([&] { return link.capabilities().contains("home"); })) << errors.constData();
    const QString autostart = ".config/autostart/app.tandrel.home.desktop";
    ASSERT_TRUE(QFile::exists(home.filePath(autostart)));

    // Marks where the error output stands now, so that an earlier message of the same wording
    // can't satisfy the wait below.
    const qsizetype said = errors.size();
    // The refusal has to be set before the link is dropped, or the helper could reconnect in
    // between and be accepted.
    link.peer.refuseUpgrades(401);
    link.peer.drop();
    ASSERT_TRUE(waitUntil([&] { return errors.mid(said).contains("Apple Home: not paired"); })) << errors.constData();
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(home.filePath(autostart)); }));
    // The token has to be gone from the Secret Service too, or the next start would try the
    // refused one again.
    EXPECT_EQ(tokens()->load(), std::nullopt);

    EXPECT_EQ(forward("tandrelhome://hello"), 0);
    // The first link came from the hello at the start. A second one shows that the helper asks for
    // a new hand-off.
    ASSERT_TRUE(waitUntil([this] { return macLinks().size() == 2; })) << errors.constData();
    EXPECT_TRUE(macLinks().back().startsWith("tandrelmac://home-helper#")) << macLinks().back().toStdString();
}

// Without a hello there is no nonce to pair with, so the helper must refuse the code. Its message
// is waited for first, since the empty lists below would prove nothing before the link was
// handled.
TEST_F(HelperProgramTest, APairLinkWithoutAHelloPairsNothing)
{
    start({ "tandrelhome://pair#7kq4mz2p" });
    ASSERT_TRUE(waitUntil([this] { return errors.contains(HelperController::fromTheSwitchText.toUtf8()); }))
        << errors.constData();
    EXPECT_TRUE(service.requests("/device/pair").empty());
    EXPECT_TRUE(macLinks().isEmpty());
}

} // namespace
