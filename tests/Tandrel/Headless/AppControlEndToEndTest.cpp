/*
 * Runs the device program on a simulated desktop and sends it app control jobs over a link, as the
 * service would. Each test writes desktop.json, starts the program paired, waits for its hello and
 * then compares the answers to its jobs. A read gives a snapshot ID and a ref for each element,
 * and a later act must send both back. The tests also cover the refusals: a blocked app, a job
 * that needs approval, the switch being off and the missing Accessibility permission.
 */
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JobResult.h"
#include "HeadlessHarness.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// One app no guard table names: a window with a checkbox, a text field, a secure field, a pop-up
// button and a Send button that sets a label.
const QByteArray desktop = R"({"frontmost": null, "apps": [
  {"pid": 70, "name": "Postbox", "bundleId": "org.example.Postbox", "windows": [
    {"AXTitle": "Compose", "AXPosition": [0, 0], "AXSize": [720, 450], "AXChildren": [
      {"AXRole": "AXCheckBox", "AXTitle": "Urgent", "AXValue": 0, "actions": ["AXPress"], "AXPosition": [10, 10], "AXSize": [80, 20]},
      {"AXRole": "AXTextField", "AXTitle": "Subject", "AXValue": "", "AXPosition": [10, 40], "AXSize": [300, 24]},
      {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField", "AXTitle": "Key", "AXValue": "hunter2"},
      {"AXRole": "AXPopUpButton", "AXTitle": "From", "actions": ["AXShowMenu"], "AXChildren": [{"AXRole": "AXMenu", "AXChildren": [
        {"AXRole": "AXMenuItem", "AXTitle": "Home"}, {"AXRole": "AXMenuItem", "AXTitle": "Work"}]}]},
      {"AXRole": "AXButton", "AXTitle": "Send", "actions": ["AXPress"], "on": {"AXPress": [{"set": "state", "attributes": {"AXValue": "Sent"}}]}},
      {"AXRole": "AXStaticText", "AXTitle": "State", "id": "state", "AXValue": "Draft"}]}]},
  {"pid": 71, "name": "Keys", "bundleId": "com.apple.keychainaccess", "windows": [{"AXTitle": "Login"}]}]})";

class AppControlEndToEndTest : public HeadlessHarness {
protected:
    AppControlEndToEndTest()
        : data(home.filePath(".local/share/tandrel-platform"))
    {
        // Made here because the program has not run yet when startLinked() writes desktop.json
        // into this folder.
        QDir().mkpath(data);
        serveDevice();
    }

    void startLinked(const QByteArray& json, QStringList arguments = { "--on", "appControl" })
    {
        // Written before the start, so the desktop is in place when the program comes up.
        writeFile(data + "/desktop.json", json);
        start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + arguments);
        ASSERT_TRUE(link.hello()) << errors.constData();
    }
    std::optional<JSONValue> ask(const QString& id, const QString& kind, JSONObject args, bool autonomous = true)
    {
        return link.ask(id, kind, std::move(args), autonomous);
    }
    // The result of a job that succeeded; null otherwise, with the answer in the failure.
    static JSONValue resultOf(const std::optional<JSONValue>& answer)
    {
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        // After a failure the caller goes on with null.
        EXPECT_TRUE(answer && (*answer)["ok"] == JSONValue(true)) << outcome(answer);
        return answer && (*answer)["result"] ? *(*answer)["result"] : JSONValue();
    }
    // The element of a read with the title.
    static JSONObject element(const JSONValue& snapshot, const QString& title)
    {
        // Kept in a local so the array outlives the loop. A read without elements becomes an empty
        // list and ends in the failure below.
        const JSONValue elements = snapshot["elements"].value_or(JSONArray {});
        for (const JSONValue& item : *elements.array()) {
            if (item["title"] == JSONValue(title))
                return *item.object();
        }
        ADD_FAILURE() << "no " << title.toStdString();
        return {};
    }
    // The counter gives each read a job ID of its own: read-1, read-2 and so on.
    JSONValue read() { return resultOf(ask("read-" + QString::number(++reads), "mac.ui.read", { { "app", "Postbox" } })); }

    QString data;
    JobLink link { service };
    int reads = 0;
};

} // namespace

TEST_F(AppControlEndToEndTest, ReadsActsAndPicturesAnAppWindow)
{
    startLinked(desktop);
    const QStringList capabilities = link.capabilities();
    EXPECT_TRUE(capabilities.contains("mac.ui")) << capabilities.join(' ').toStdString();
    EXPECT_TRUE(capabilities.contains("mac.ui.screen")) << capabilities.join(' ').toStdString();

    const JSONValue snapshot = read();
    const JSONObject secure = element(snapshot, "Key");
    EXPECT_EQ(secure.at("secure"), JSONValue(true));
    // The desktop gives this field a value, so its absence here shows that the program held it
    // back.
    EXPECT_FALSE(secure.contains("value"));
    // The choices are the titles of the menu items nested under the pop-up button, read without
    // opening the menu.
    EXPECT_EQ(element(snapshot, "From").at("choices"), JSONValue(JSONArray { "Home", "Work" }));
    // Polled, because the activity line may be written after the job's answer has arrived.
    EXPECT_TRUE(waitUntil([&] { return activity().contains("action: Read the window of Postbox (10 items)"); })) << activity().join('\n').toStdString();

    const QString id = *snapshot["snapshot"]->string();
    // Acts on an element of the first read: the ref is looked up by title in that snapshot and
    // sent with its ID. Both acts below use this one snapshot, so the press on Urgent must not
    // make it unusable for typing into Subject.
    const auto act = [&](const QString& title, const QString& action, std::optional<QString> text = std::nullopt) {
        JSONObject args { { "app", "Postbox" }, { "snapshot", id }, { "ref", *element(snapshot, title).at("ref").string() }, { "action", action } };
        if (text)
            args["text"] = *text;
        return resultOf(ask(title + action, "mac.ui.act", args));
    };
    EXPECT_EQ(act("Urgent", "press")["done"], JSONValue(true));
    EXPECT_EQ(act("Subject", "type", "Lunch")["action"], JSONValue("type"));
    const JSONValue after = read();
    // The desktop holds the checkbox as the number 0; a read gives values as text, so a ticked box
    // is "1".
    EXPECT_EQ(element(after, "Urgent").at("value"), JSONValue("1"));
    EXPECT_EQ(element(after, "Subject").at("value"), JSONValue("Lunch"));

    // Steps name their target by title and need no snapshot or ref. Both count as completed, the
    // wait of 0.1 seconds included.
    const JSONValue session = resultOf(ask("steps", "mac.ui.steps", { { "app", "Postbox" },
        { "steps", JSONArray { JSONValue::object({ { "action", "press" }, { "target", "Send" } }), JSONValue::object({ { "action", "wait" }, { "seconds", 0.1 } }) } } }));
    EXPECT_EQ(session["completed"], JSONValue(2)) << JSCompatibleJSON::stringify(session).toStdString();
    // Pressing Send runs the "on" entry of the desktop, which changes the label with the id
    // "state" from Draft to Sent.
    EXPECT_EQ(element(read(), "State").at("value"), JSONValue("Sent"));

    const JSONValue shot = resultOf(ask("shot", "mac.ui.screenshot", { { "app", "Postbox" } }));
    // Twice the window's 720 by 450 points, in pixels. The picture is decoded below to check that
    // its real size agrees with these numbers.
    EXPECT_EQ(shot["width"], JSONValue(1440));
    EXPECT_EQ(shot["height"], JSONValue(900));
    const QImage picture = QImage::fromData(QByteArray::fromBase64(shot["image"]->string()->toLatin1()), "JPEG");
    EXPECT_EQ(picture.size(), QSize(1440, 900));

    // This desktop calls the app Keys; what ties it to Keychain Access is its bundle identifier,
    // so another name doesn't lift the block.
    EXPECT_EQ(outcome(ask("keys", "mac.ui.read", { { "app", "Keys" } })), failure("Keychain Access is never controlled by your AI agent.", "blocked"));
    // The last argument makes the job one that needs the user's approval, which a program without
    // a screen can't ask for. The same read succeeded above as an autonomous job.
    EXPECT_EQ(outcome(ask("asked", "mac.ui.read", { { "app", "Postbox" } }, false)), failure(JobResult::noApprovalScreenText, "unsupported"));
}

TEST_F(AppControlEndToEndTest, NeedsTheSwitchAndTheAccessibilityPermission)
{
    // The empty list replaces the default arguments, so the switch stays off.
    startLinked(desktop, {});
    const std::string off = failure("App control is turned off on this Mac. Only the user can turn it on, in the app's settings on this Mac.", "failed");
    for (const QString& kind : { "mac.ui.read", "mac.ui.act", "mac.ui.screenshot", "mac.ui.steps" })
        EXPECT_EQ(outcome(ask(kind, kind, { { "app", "Postbox" } })), off) << kind.toStdString();
}

TEST_F(AppControlEndToEndTest, AnUntrustedMacAsksForThePermission)
{
    QByteArray untrusted = desktop;
    // The search text must match the start of the desktop exactly. If that line changes and this
    // one doesn't, nothing is replaced and the Mac stays trusted.
    untrusted.replace(R"({"frontmost": null,)", R"({"trusted": false, "frontmost": null,)");
    startLinked(untrusted);
    EXPECT_EQ(outcome(ask("read", "mac.ui.read", { { "app", "Postbox" } })),
        failure("This Mac app doesn't have the Accessibility permission. The user can give it in System Settings, Privacy & Security, Accessibility.",
            "permission_needed"));
}
