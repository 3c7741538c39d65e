/*
 * Starts the built program with different arguments and information files and checks how it ends,
 * what it prints and what it records. The first tests cover pairing, a stop by signal and the exit
 * statuses. The last keeps a link open, sends jobs of four sorts and then has the service refuse
 * the device. Tests watch the program through its error output, the requests the service saw and
 * the activity file.
 */
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobResult.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MacApprover.h"
#include "DeviceBridge/Wording/JobWords.h"
#include "HeadlessHarness.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

using namespace tandrel;
using namespace tandrel::test;

namespace {

class HeadlessProgramTest : public HeadlessHarness {};

} // namespace

// The code is given in small letters and must reach the service in capitals, as "ABCD-2345".
TEST_F(HeadlessProgramTest, PairsWithACodeAndStopsOnSIGTERM)
{
    service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
    start({ "--pair", "abcd-2345", "--name", "Studio", "--on", "drive" });
    // The printed line is the sign that pairing is complete; only then is there a request to look
    // at.
    ASSERT_TRUE(waitUntil([this] { return errors.contains("Paired as “Studio”."); })) << errors.constData();
    const auto pairs = service.requests("/device/pair");
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs.front().body, R"({"code":"ABCD-2345","name":"Studio","platform":"macos"})");
    // The device program has no login item for its first pairing to offer.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(".config/autostart"))) << errors.constData();

    // Signalled right after pairing, while the log's last lines may still wait for the writer.
    ::kill(pid_t(program.processId()), SIGTERM);
    EXPECT_EQ(exitStatus(), 0) << errors.constData();
    // The token came with the pairing answer, so this is the run in which it could slip into the
    // log.
    EXPECT_FALSE(errors.contains(deviceToken)) << errors.constData();
    // The switch comes before the pairing, because the arguments of "--on" are stored before the
    // program talks to the service.
    EXPECT_EQ(activity().join('\n').toStdString(), "setting: iCloud Drive for your AI agent: on\npairing: Connected this Mac as “Studio”");
}

// The status tells the cause apart: 1 for a refused code, 2 for an information file that can't be
// used, 3 for a device that isn't paired and 64 for a wrong command line.
TEST_F(HeadlessProgramTest, EndsWithAStatusThatSaysWhy)
{
    const struct {
        const char* name;
        QString info;
        QStringList arguments;
        int status;
        QByteArray says;
    } cases[] = {
        { "no connector address", R"({"CFBundleName":"Tandrel"})", {}, 2, "No connector address is configured" },
        { "plain http address", R"({"CFBundleName":"Tandrel","BridgeConnectorURL":"http://127.0.0.1:1/"})", {}, 2, "No connector address" },
        { "not paired", {}, {}, 3, "This device isn't paired." },
        { "code refused", {}, { "--pair", "ZZZZ-9999" }, 1, "That code didn't work." },
        { "unknown option", {}, { "--pear", "X" }, 64, "Unknown option" },
        { "unknown switch", {}, { "--on", "drive,teleport" }, 64, "There is no switch “teleport”." },
    };
    // Every code is refused here. Only the "code refused" row gets far enough to ask.
    service.on("POST", "/device/pair", Reply::json(404, R"({"error":"No such code."})"));
    for (const auto& row : cases) {
        // An empty info leaves the file that is there, which names the test service.
        if (!row.info.isEmpty())
            writeInfo(row.info);
        // Output gathers across starts, so without this a sentence from an earlier row could
        // satisfy a later one.
        errors.clear();
        start(row.arguments);
        EXPECT_EQ(exitStatus(), row.status) << row.name << ": " << errors.constData();
        EXPECT_TRUE(errors.contains(row.says)) << row.name << ": " << errors.constData();
        // Puts back a usable file, since the rows after it expect to fail for another reason.
        if (!row.info.isEmpty())
            writeInfo(QStringLiteral(R"({"CFBundleName":"Tandrel","BridgeConnectorURL":"%1"})").arg(service.url().toString()));
    }
}

TEST_F(HeadlessProgramTest, EachFaultOfTheInformationFileHasItsOwnSentenceNamingTheFile)
{
    const QString path = home.filePath("Info.json");
    // The expected pieces start or end with a space where the file's path stands next to them. The
    // last row has two faults, a wrong switch and no file; its status of 64 shows that the command
    // line is judged first.
    const struct {
        const char* name;
        std::optional<QString> info; // none: no file
        QStringList arguments;
        int status;
        QByteArray says;
    } cases[] = {
        { "missing", std::nullopt, {}, 2, "There is no information file at " },
        { "not JSON", QStringLiteral("CFBundleName: Tandrel"), {}, 2, " is not JSON: " },
        { "not an object", QStringLiteral(R"(["Tandrel"])"), {}, 2, " holds no JSON object" },
        { "no name", QStringLiteral(R"({"BridgeConnectorURL":"https://127.0.0.1:1/"})"), {}, 2, R"(names no "CFBundleName")" },
        { "no https address", QStringLiteral(R"({"CFBundleName":"Tandrel"})"), {}, 2, R"(names no https "BridgeConnectorURL")" },
        { "a wrong switch before a missing file", std::nullopt, { "--on", "teleport" }, 64, "There is no switch “teleport”." },
    };
    for (const auto& row : cases) {
        // Each row starts without a file, so nothing of the row before can be read by mistake.
        QFile::remove(path);
        if (row.info)
            writeInfo(*row.info);
        errors.clear();
        start(row.arguments);
        EXPECT_EQ(exitStatus(), row.status) << row.name << ": " << errors.constData();
        EXPECT_TRUE(errors.contains(row.says)) << row.name << ": " << errors.constData();
        // Only faults of the file itself have to name its path; the row with the wrong switch does
        // not.
        if (row.status == 2)
            EXPECT_TRUE(errors.contains(path.toUtf8())) << row.name << ": " << errors.constData();
    }
}

TEST_F(HeadlessProgramTest, RunsJobsFromTheLinkUntilTheServiceForgetsIt)
{
    provideShortcuts("Morning\nEvening\n");
    serveDevice();
    JobLink link(service);
    WebSocketPeer& peer = link.peer;
    std::map<QString, JSONValue>& results = link.firstResults;
    start({ "--pair", "ABCD-2345", "--name", "Studio", "--on", "canApprove,drive" });

    // Asks for a link before it looks at the last one, as there is none until the program
    // connects. The first text on it is the hello.
    ASSERT_TRUE(waitUntil([&] { return !peer.links().empty() && !peer.last().texts.empty(); })) << errors.constData();
    const JSONValue hello = JSONValue::parse(QByteArrayView(peer.last().texts.front()));
    EXPECT_EQ(*hello["type"], JSONValue("hello"));
    const JSONArray capabilities = *hello["capabilities"]->array();
    EXPECT_NE(std::find(capabilities.begin(), capabilities.end(), JSONValue("shortcuts")), capabilities.end());
    // This entry is expected at the very end of the list, so a capability added after it would
    // fail here.
    EXPECT_EQ(capabilities.back(), JSONValue("runs-unasked"));
    EXPECT_EQ(hello["acks"], JSONValue(true));
    EXPECT_EQ(hello["app"], JSONValue("1.0 (7)"));
    EXPECT_FALSE(hello["needs"]);

    // One expiry for the three jobs that should be live. The fourth gets 1000, a time long past,
    // and must be refused as expired although its kind is one the device can do.
    const double later = liveUntil();
    peer.sendText(jobFrame("j-list", "shortcut.list", {}, true, later));
    peer.sendText(jobFrame("j-run", "shortcut.run", { { "name", "Morning" } }, false, later));
    peer.sendText(jobFrame("j-odd", "mac.teleport", {}, true, later));
    peer.sendText(jobFrame("j-old", "shortcut.list", {}, true, 1000));
    // The answers may come in any order, so the test waits for all four and then looks them up by
    // id.
    ASSERT_TRUE(waitUntil([&] { return results.size() == 4; })) << errors.constData();

    EXPECT_EQ(results["j-list"]["ok"], JSONValue(true));
    EXPECT_EQ(results["j-list"]["result"],
        JSONValue(JSONObject { { "shortcuts", JSONArray { JSONObject { { "name", "Morning" } }, JSONObject { { "name", "Evening" } } } } }));
    const struct {
        const char* id;
        QString error;
        const char* code;
    } failures[] = {
        { "j-run", JobResult::noApprovalScreenText, "unsupported" },
        { "j-odd", "This device cannot do “mac.teleport”.", "unsupported" },
        { "j-old", JobRunner::expiredText, "timeout" },
    };
    for (const auto& row : failures) {
        EXPECT_EQ(results[row.id]["ok"], JSONValue(false)) << row.id;
        EXPECT_EQ(results[row.id]["error"], JSONValue(row.error)) << row.id;
        EXPECT_EQ(results[row.id]["code"], JSONValue(row.code)) << row.id;
    }
    EXPECT_TRUE(service.requests("/device/result").empty());

    // The service forgets the device: the link is refused with 401 and the program ends.
    peer.refuseUpgrades(401);
    // The refusal has to be set up before the link is dropped, or the program could connect again
    // in between and never see the 401.
    peer.drop();
    // The same status as for a device that was never paired, since it has to be paired again
    // either way.
    EXPECT_EQ(exitStatus(), 3) << errors.constData();
    EXPECT_TRUE(errors.contains("no longer knows this device")) << errors.constData();
    EXPECT_FALSE(errors.contains(deviceToken)) << errors.constData();

    const QStringList lines = activity();
    // The switches the command line named were stored as the person's own, before pairing; the
    // approver role went to the service once paired.
    EXPECT_EQ(lines.mid(0, 3), (QStringList { "setting: Can approve actions: on", "setting: iCloud Drive for your AI agent: on",
                                   "pairing: Connected this Mac as “Studio”" }));
    // Only the approver role is sent to the service. The drive switch given on the same command
    // line is not in the body.
    ASSERT_EQ(service.requests("/device/settings").size(), 1u);
    EXPECT_EQ(service.requests("/device/settings").front().body, R"({"canApprove":true})");
    const QString failed = "failed: " + JobWords::line(JobKind("shortcut.run"), JobResult::noApprovalScreenText);
    // Looks for the approver's own failed line about "Morning". The job's failed line must come
    // right after it, as the approval is tried before the job is given up.
    const auto asked = std::find_if(lines.begin(), lines.end(),
        [](const QString& line) { return line.startsWith("failed: " + MacApprover::linePrefix) && line.contains("Morning"); });
    ASSERT_NE(asked, lines.end()) << lines.join('\n').toStdString();
    const qsizetype at = asked - lines.begin();
    // value() gives an empty string past the end, so a missing line fails the comparison instead
    // of reading outside the list.
    EXPECT_EQ(lines.value(at + 1), failed) << lines.join('\n').toStdString();
}
