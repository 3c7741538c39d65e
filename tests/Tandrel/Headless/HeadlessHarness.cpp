#include "HeadlessHarness.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "support/Standins.h"
#include "support/TestCertificates.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace tandrel::test {

const QByteArray HeadlessHarness::deviceToken = "secret-device-token-5f2a";
// Built from deviceToken, which has to stay defined above it: static objects in one source file
// are initialised from top to bottom.
const QByteArray HeadlessHarness::pairAnswer
    = R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":")" + deviceToken + R"("})";

HeadlessHarness::HeadlessHarness()
{
    // The service is a member and already has its address here. Tests that need other contents
    // write the file again before they start the program.
    writeInfo(QStringLiteral(R"({"CFBundleIdentifier":"app.tandrel.test","CFBundleDisplayName":"Tandrel",)"
                             R"("CFBundleShortVersionString":"1.0","CFBundleVersion":"7","BridgeConnectorURL":"%1"})")
                  .arg(service.url().toString()));
}

HeadlessHarness::~HeadlessHarness()
{
    // Runs before the members are destroyed, so the child is gone before its home folder is
    // deleted under it.
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(10'000);
    }
}

void HeadlessHarness::writeInfo(const QString& json)
{
    writeFile(home.filePath("Info.json"), json.toUtf8());
}

QProcessEnvironment HeadlessHarness::environment() const
{
    // Starts from the caller's environment, so the desktop session and its folders have to be
    // taken out. Without the XDG variables the program falls back to places under HOME, where
    // tests look for its files.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
        environment.remove(QString::fromLatin1(name));
    environment.insert("HOME", home.path());
    // Temporary files of the program stay where a test can see them.
    QDir().mkpath(home.filePath("tmp"));
    environment.insert("TMPDIR", home.filePath("tmp"));
    // The program's link inbox is its own, apart from every other test's.
    const QString runtime = home.filePath("runtime");
    QDir().mkpath(runtime);
    // The runtime folder must belong to its user alone, as the XDG base directory rules ask.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("TANDREL_INFO", home.filePath("Info.json"));
    environment.insert("TANDREL_HOME_INFO", home.filePath("HomeInfo.json"));
    if (QFile::exists(home.filePath("programs.json")))
        environment.insert("TANDREL_PROGRAMS", home.filePath("programs.json"));
    else
        environment.remove("TANDREL_PROGRAMS");
    // OpenSSL reads its certificate authorities from this file, which lets the child accept the
    // test service's https address.
    environment.insert("SSL_CERT_FILE", TestCertificates::trusted().caFile);
    environment.insert("TZ", timeZone);
    environment.insert("LANG", "C.UTF-8");
    // The child's leak report reads the project's suppressions, however the test was started.
    const QString source = qEnvironmentVariable("TANDREL_SOURCE_DIR", QStringLiteral(TANDREL_SOURCE_DIR));
    environment.insert("LSAN_OPTIONS", "suppressions=" + source + "/tests/lsan.supp:print_suppressions=0");
    return environment;
}

void HeadlessHarness::start(const QStringList& arguments)
{
    program.setProcessEnvironment(environment());
    program.setProgram(QCoreApplication::applicationDirPath() + "/tandrel-headless");
    program.setArguments(arguments);
    // A test may call start() many times on the same process object. Dropping the old connection
    // keeps a single reader, however often it runs.
    QObject::disconnect(&program, &QProcess::readyReadStandardError, nullptr, nullptr);
    QObject::connect(&program, &QProcess::readyReadStandardError, [this] { errors += program.readAllStandardError(); });
    program.start();
    // A failed assert leaves only this function. The calling test goes on and fails at its next
    // wait.
    ASSERT_TRUE(program.waitForStarted(10'000));
}

int HeadlessHarness::exitStatus()
{
    // Expectations instead of asserts, because an assert can't be used in a function that returns
    // a value.
    EXPECT_TRUE(waitUntil([this] { return program.state() == QProcess::NotRunning; })) << errors.constData();
    // Picks up what the child printed last and no signal has delivered yet.
    errors += program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.constData();
    return program.exitCode();
}

void HeadlessHarness::serveDevice()
{
    // Any code is accepted, since the route doesn't look at the body. A test of a refused code
    // sets its own reply.
    service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    service.on("POST", "/device/result", Reply::json(200, "{}"));
    service.on("POST", "/device/settings", Reply::json(200, "{}"));
}

void HeadlessHarness::installStandins(const QStringList& programs)
{
    ASSERT_TRUE(QDir().mkpath(standinFolder()));
    const auto paths = copyStandins(standinFolder(), programs);
    ASSERT_FALSE(paths.empty()) << programs.join(' ').toStdString();
    // Maps each tool's name to the path of its copy. environment() passes the table on only if the
    // file exists, so this has to run before start().
    JSONObject table;
    for (const auto& [name, path] : paths)
        table.emplace(name, *path);
    writeFile(home.filePath("programs.json"), JSCompatibleJSON::utf8(JSONValue(std::move(table))));
}

void HeadlessHarness::provideShortcuts(const QByteArray& listed)
{
    installStandins({ "shortcuts" });
    writeFile(standinFolder() + "/shortcuts.txt", listed);
}

void HeadlessHarness::writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed, and so flushed, when the function returns; a child started afterwards
    // reads all of it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray HeadlessHarness::readFile(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both give empty bytes. Tests that care about the difference
    // also ask whether the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList HeadlessHarness::activity() const
{
    QFile file(home.filePath(".local/share/Tandrel/activity.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    const JSONValue entries = JSONValue::parse(QByteArrayView(file.readAll()));
    // The program stores the newest entry first, so prepending turns the order round: a file with
    // pairing, then setting, is returned as setting, then pairing.
    for (const JSONValue& entry : *entries.array())
        lines.prepend(*entry["kind"]->string() + ": " + *entry["text"]->string());
    return lines;
}

std::string HeadlessHarness::failure(const QString& error, const char* code)
{
    // The qualified name is needed, here and in the two functions below: plain failure() would
    // find this member and call itself without end.
    return test::failure(error, code);
}

std::string HeadlessHarness::success(JSONObject result)
{
    return test::success(std::move(result));
}

std::string HeadlessHarness::outcome(const std::optional<JSONValue>& message)
{
    return test::outcome(message);
}

std::string HeadlessHarness::text(JSONObject object)
{
    return JSCompatibleJSON::utf8(JSONValue(std::move(object))).toStdString();
}

} // namespace tandrel::test
