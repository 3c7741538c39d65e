/*
 * Checks the texts that describe a job to the user, built from its kind and arguments. ActionText
 * gives a full sentence, TVWords lists the changes asked of a TV, JobWords names the area a kind
 * belongs to, CloudSummary prepares a cloud action's summary, and AllowWording offers a label for
 * some kinds. Arguments may be missing or of the wrong type, and the tables pin the fallback text
 * for that. Limits are counted in visible characters, not code units.
 */
#include "DeviceBridge/Wording/ActionText.h"
#include "DeviceBridge/Wording/AllowWording.h"
#include "DeviceBridge/Wording/CloudSummary.h"
#include "DeviceBridge/Wording/JobWords.h"
#include "DeviceBridge/Wording/TVWords.h"
#include "support/FakeExecutor.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// A letter with a combining mark and a ZWJ family: one character each, never split by a cut.
const QString accented = QStringLiteral("e\u0301");
// Eleven UTF-16 units: four surrogate pairs and three joiners. A limit that counted code units or
// code points would split it or stop too early.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");

// The shortcut name isn't shortened here, even at 300 characters, and a missing or non-text name
// becomes "?". A cloud summary is trimmed first, and if nothing is left the sentence ends without
// a colon. Its 200-character case is 199 accented letters and one family, 409 code units, and
// stays whole; one more letter is replaced by "…". Kinds without wording of their own are quoted
// as they are.
TEST(ActionWordingTest, GenericTexts)
{
    struct Case {
        const char* name;
        Job job;
        QString text;
    } cases[] = {
        { "shortcut", makeJob("j", JobKind("shortcut.run"), { { "name", QString(300, u'n') } }), "Run the shortcut “" + QString(300, u'n') + "”" },
        { "shortcut without name", makeJob("j", JobKind("shortcut.run")), "Run the shortcut “?”" },
        { "shortcut with a number", makeJob("j", JobKind("shortcut.run"), { { "name", 4 } }), "Run the shortcut “?”" },
        { "scene", makeJob("j", JobKind("home.scene")), "Run a Home scene" },
        { "set", makeJob("j", JobKind("home.set"), { { "characteristic", "brightness" } }), "Change a Home accessory (brightness)" },
        { "set without", makeJob("j", JobKind("home.set")), "Change a Home accessory (setting)" },
        { "list", makeJob("j", JobKind("home.list")), "Read your Home: rooms, accessories and scenes" },
        { "tv", makeJob("j", JobKind("home.tv"), { { "power", true }, { "input", "HDMI 1" } }), "Control a TV in your Home (turn on, input “HDMI 1”)" },
        { "tv without change", makeJob("j", JobKind("home.tv")), "Control a TV in your Home (no change)" },
        { "shortcut list", makeJob("j", JobKind("shortcut.list")), "List the shortcuts you allow" },
        { "cloud blank", makeJob("j", JobKind("cloud.approve"), { { "summary", " \n\t " } }), "Approve a cloud action" },
        { "cloud not text", makeJob("j", JobKind("cloud.approve"), { { "summary", 3 } }), "Approve a cloud action" },
        { "cloud trimmed", makeJob("j", JobKind("cloud.approve"), { { "summary", "\n Pay rent " } }), "Approve a cloud action: Pay rent" },
        { "cloud 200", makeJob("j", JobKind("cloud.approve"), { { "summary", accented.repeated(199) + family } }),
          "Approve a cloud action: " + accented.repeated(199) + family },
        { "cloud 201", makeJob("j", JobKind("cloud.approve"), { { "summary", accented.repeated(199) + family + "z" } }),
          "Approve a cloud action: " + accented.repeated(199) + family + "…" },
        { "other", makeJob("j", JobKind("mac.shell.run")), "Run “mac.shell.run”" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionText::generic(c.job), c.text) << c.name;
}

// The phrases come in a fixed order (power, input, volume, mute, media, key), whatever the order
// of the arguments. A value of the wrong type adds nothing: power "on" is no boolean, and steps
// without a volume has nothing to multiply, so that row reads "no change". Steps are cut to a
// whole number, 2.9 giving ×2, and the mark is left out for 1, 0, texts and numbers out of range.
// A long input name is cut at 60 without "…".
TEST(ActionWordingTest, TVSummary)
{
    struct Case {
        const char* name;
        JSONObject args;
        QString text;
    } cases[] = {
        { "nothing known", { { "power", "on" }, { "steps", 3 } }, "no change" },
        { "every phrase in order", { { "key", "volume_up" }, { "media", "pause" }, { "mute", false }, { "volume", "up" },
                                     { "input", "TV" }, { "power", false } },
          "turn off, input “TV”, volume up, unmute, pause, press volume up" },
        { "steps 3", { { "volume", "up" }, { "steps", 3 } }, "volume up ×3" },
        { "steps 2.9", { { "volume", "down" }, { "steps", 2.9 } }, "volume down ×2" },
        { "steps 1", { { "volume", "down" }, { "steps", 1 } }, "volume down" },
        { "steps 0", { { "volume", "down" }, { "steps", 0 } }, "volume down" },
        { "steps not a number", { { "volume", "down" }, { "steps", "4" } }, "volume down" },
        { "steps huge", { { "volume", "down" }, { "steps", 1e300 } }, "volume down" },
        { "mute", { { "mute", true } }, "mute" },
        { "input cut at 60", { { "input", accented.repeated(61) } }, "input “" + accented.repeated(60) + "”" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TVWords::summary(c.args), c.text) << c.name;
}

// A leading "mac" or "ios" is skipped and the next part picks the area, but this happens once, so
// "mac.mac.x" finds none. Empty parts are ignored, as "..notes..create" shows, and the match is
// case-sensitive.
TEST(ActionWordingTest, AreasAndLines)
{
    struct Case {
        const char* kind;
        const char* area;
    } cases[] = {
        { "mac.shell.run", "Terminal" }, { "ios.safari.open", "Safari" }, { "cloud.approve", "Your AI agent" },
        { "mac", "An action" }, { "..notes..create", "Notes" }, { "Notes.create", "An action" },
        { "alarm.create", "Alarms" }, { "mac.ui.click", "Apps" }, { "system.status", "This Mac" },
        { "keychain.use", "Passwords" }, { "", "An action" }, { "mac.mac.x", "An action" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobWords::area(JobKind(c.kind)), QString(c.area)) << c.kind;
    EXPECT_EQ(JobWords::line(JobKind("shortcut.run"), "Morning"), "Shortcuts: Morning");
    // An empty detail keeps the colon and the blank after it.
    EXPECT_EQ(JobWords::line(JobKind("photos.list"), ""), "Photos: ");
}

TEST(ActionWordingTest, CloudSummaryAndAllowLabel)
{
    // Trimming touches just the ends; the blank between the words stays.
    EXPECT_EQ(CloudSummary::text(makeJob("j", JobKind("cloud.approve"), { { "summary", "  a b  " } })), "a b");
    // The same limit of 200 as in the sentence above, counted in whole families: 200 of them are
    // 2200 code units and still not cut.
    EXPECT_FALSE(CloudSummary::isCut(family.repeated(200)));
    EXPECT_TRUE(CloudSummary::isCut(family.repeated(201)));
    EXPECT_EQ(AllowWording::label(JobKind("messages.send")), QString("Allow replies in this conversation for the next hour"));
    // A kind without a label gives none rather than an empty text, so a caller can tell that there
    // is nothing to offer.
    EXPECT_EQ(AllowWording::label(JobKind("messages.read")), std::nullopt);
}

} // namespace
} // namespace tandrel
