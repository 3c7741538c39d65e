/*
 * Exercises choosing an exported password file and the offer to move it to the Trash, first on the
 * picker alone and then through a whole app model. The fixture tests queue panel choices and alert
 * answers in fake dialogs, run the picker's tasks to the end, and compare the recorded panels and
 * alerts with the files left in a temporary folder. The last test pairs a model with a test
 * service, asks for a check over a link and reads the outcome from the answer. In both, choices
 * and answers must be queued before the call that uses them up.
 */
#include "Tandrel/Kit/PasswordExportPicker.h"

#include "DeviceBridge/Model/JobKind.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "support/Await.h"
#include "support/JobLink.h"
#include "support/TestService.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A failed assertion here returns from this helper alone, so the calling test goes on. The file
// closes when the function ends, so the bytes are written out before the caller uses the path.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The picker over panels that answer as told and a Trash in a temporary folder.
class PasswordExportPickerTest : public testing::Test {
protected:
    QString exported(const QString& name)
    {
        const QString path = folder.filePath(name);
        write(path, "Title,URL,Username,Password\nBank,https://bank.example/,me,hunter2\n");
        return path;
    }
    // The file itself lands under files and its record under info, both keeping the original name
    // as long as that name is not yet taken in the Trash.
    QString trashed(const QString& name) const { return folder.filePath("Trash/files/" + name); }

    QTemporaryDir folder;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    int activations = 0;
    // Comes after folder and dialogs because members are built in declaration order and this
    // initialiser reads both.
    PasswordExportPicker picker { dialogs, [this] { ++activations; }, DesktopTrash(folder.filePath("Trash")) };
};

} // namespace

TEST_F(PasswordExportPickerTest, ThePanelAsksForOneExportAndAnswersTheChoice)
{
    const QString path = exported("Passwords.csv");
    // Used up in order: the first call gets the path, the second gets no value, which stands for a
    // cancelled panel.
    dialogs->choices = { path, std::nullopt };
    EXPECT_EQ(awaitTask(picker.pickExport()), path);
    EXPECT_EQ(awaitTask(picker.pickExport()), std::nullopt) << "cancelled";
    EXPECT_EQ(activations, 2) << "the app comes forward for each panel";

    Dialogs::Panel panel;
    panel.choose = Dialogs::Panel::Choose::file;
    panel.title = "Check a Passwords export";
    panel.message = "Pick the file you exported from the Passwords app (File > Export All Passwords). Tandrel checks it "
                    "on this Mac and keeps nothing. Your AI agent gets only names and flags.";
    panel.prompt = "Check Passwords";
    panel.types = QStringList { "*.csv", "*.txt" };
    // Two panels, so the cancelled call showed one too. The assertion stops the test before
    // front() could read an empty list.
    ASSERT_EQ(dialogs->panels.size(), 2u);
    EXPECT_EQ(dialogs->panels.front(), panel);
    // Picking raises no alert by itself; the Trash question belongs to offerTrash.
    EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(PasswordExportPickerTest, MoveToTrashPutsTheFileInTheTrash)
{
    // The quotes inside the name show that it goes into the alert as it is, within the alert's own
    // quotes, and that the Trash keeps it unchanged.
    const QString name = "My “work” passwords.csv";
    const QString path = exported(name);
    // An answer is the index of a button in the alert: 0 is "Move to Trash", 1 is "Keep It".
    dialogs->answers = { 0 };
    EXPECT_TRUE(awaitTask(picker.offerTrash(path)));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(trashed(name)));
    EXPECT_TRUE(QFile::exists(folder.filePath("Trash/info/" + name + ".trashinfo")));

    Dialogs::Alert alert;
    alert.message = "Move the export to the Trash?";
    alert.informative = "“My “work” passwords.csv” holds every password in plain text. The check is done; Tandrel didn't "
                        "keep a copy. Moving it to the Trash is recommended (then empty the Trash).";
    alert.buttons = QStringList { "Move to Trash", "Keep It" };
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts.front(), alert);
}

TEST_F(PasswordExportPickerTest, KeepingOrClosingLeavesTheFileAndAFailedMoveSaysNothing)
{
    const QString path = exported("Passwords.csv");
    dialogs->answers = { 1, std::nullopt };
    EXPECT_FALSE(awaitTask(picker.offerTrash(path))) << "Keep It";
    EXPECT_FALSE(awaitTask(picker.offerTrash(path))) << "closed otherwise";
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(trashed("Passwords.csv")));

    // With the file gone the alert is still asked and answered with the move, so the false below
    // comes from the move failing.
    ASSERT_TRUE(QFile::remove(path));
    dialogs->answers = { 0 };
    EXPECT_FALSE(awaitTask(picker.offerTrash(path))) << "gone before the alert";
    // One alert for each of the three offers; a fourth would be a message about the failed move.
    EXPECT_EQ(dialogs->alerts.size(), 3u) << "no further message";
    EXPECT_TRUE(dialogs->panels.empty());
}

// The menu-bar app's model linked to the service: a Passwords export check the AI agent asks for
// runs unasked, and the person's "Move to Trash" reaches the answer and the Trash.
TEST(PasswordExportEndToEnd, AnExportCheckedOverTheLinkGoesToTheTrash)
{
    // Declared before the link and the harness, so it is destroyed after both of them.
    TestService service;
    service.on("POST", "/device/pair",
        Reply::json(200, R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":"device-1"})"));
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    service.on("POST", "/device/result", Reply::json(200, "{}"));
    service.on("POST", "/device/settings", Reply::json(200, "{}"));
    JobLink link(service);

    WindowHarness::Options options;
    options.info = JSONObject { { "BridgeConnectorURL", service.url().toString() } };
    WindowHarness harness(std::move(options));
    AppModel& model = harness.model();
    ASSERT_TRUE(awaitTask(model.settings().set(MacSettings::Switch::keychain, true, model.log(), LocalAuthentication::answering(true))));
    model.start();
    awaitTask(model.bridge().pair("ABCD-2345", "Studio"));
    ASSERT_TRUE(link.hello());

    const QString path = harness.folder() + "/Passwords.csv";
    write(path, "Title,URL,Username,Password\nBank,https://bank.example/,me,hunter2\nShop,shop.example,me,hunter2\n");
    // Both replies are queued before the job is asked for, because the panel and the alert come up
    // while ask is still waiting for its answer.
    harness.dialogs().choices = { path };
    harness.dialogs().answers = { 0 };
    const auto answer = link.ask("audit-1", JobKind::keychainAudit.rawValue,
        JSONObject { { "source", "passwords_export" }, { "check_breaches", false } }, true);
    ASSERT_TRUE(answer);
    // An answer without a result gives an empty value here, so the comparisons below fail with a
    // message instead of reading nothing.
    const JSONValue result = (*answer)["result"].value_or(JSONValue());
    EXPECT_EQ(result["export_moved_to_trash"], JSONValue(true)) << outcome(answer);
    EXPECT_EQ(result["source"], JSONValue("passwords_export"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(harness.trash() + "/files/Passwords.csv"));
    EXPECT_EQ(harness.dialogs().panels.size(), 1u);
    EXPECT_EQ(harness.dialogs().alerts.size(), 1u);
}
