/*
 * Loads QML snippets of the connection sheets into a QuickScene, looks items up by name and
 * compares their properties with what a user should see. Some tests build their snippet through
 * sheet(), while those that need signal handlers or other fields write it out whole. Handlers
 * count or record calls in a property of the root item, which the test reads back after clicking.
 * Each test asserts that its scene loaded before looking anything up, and no scene is shared
 * between tests.
 */
#include "QuickScene.h"
#include "TandrelDesign/TandrelFont.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The extra fields land at the end of the object literal, so they are further QML bindings
// separated by semicolons: "match: 42" gives "...}]; match: 42 }". They must not repeat width,
// client, account or abilities, because QML refuses to load an object that sets a property twice.
// An empty string leaves just the base sheet.
QString sheet(const QString& fields)
{
    return QStringLiteral("TandrelAuthorizeSheet { width: 500; client: \"Claude\"; account: \"a@example.com\"; "
                          "abilities: [{ symbol: \"envelope\", text: \"Read and search your Mail\" }]; %1 }")
        .arg(fields);
}

// Reads through the meta-object, so it works for whatever item type carries a text property. An
// item without one yields an empty string, which then fails the comparison.
QString textOf(QuickScene& scene, const char* name)
{
    return scene.item(QLatin1String(name))->property("text").toString();
}

TEST(TandrelAuthorizeSheet, WithoutAMatchTheAccountIsInTheTitle)
{
    QuickScene scene(sheet(""), 500, 800);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_EQ(textOf(scene, "title"), "Approve Claude for a@example.com");
    EXPECT_FALSE(scene.item("match")->isVisible());
    EXPECT_FALSE(scene.item("account")->isVisible());
    EXPECT_FALSE(scene.item("origin")->isVisible());
}

TEST(TandrelAuthorizeSheet, AMatchAsksToCompareTwoDigits)
{
    // With a match the account moves out of the title into its own item, the reverse of the sheet
    // without one.
    QuickScene scene(sheet("match: 42; origin: \"From a computer near Austin, US · Chrome\""), 500, 800);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_EQ(textOf(scene, "title"), "Allow Claude to use your iCloud?");
    EXPECT_TRUE(scene.item("match")->isVisible());
    EXPECT_GE(scene.item("matchPanel")->width(), 88);
    EXPECT_EQ(textOf(scene, "matchText"), "42");
    EXPECT_TRUE(scene.item("account")->isVisible());
    EXPECT_TRUE(scene.item("origin")->isVisible());

    // The panel shows the value modulo 100, padded to two digits and wrapped upwards when
    // negative: 7 gives 07, 123 gives 23 and -3 gives 97. Setting the property on the live scene
    // also shows that the text follows later changes.
    const std::pair<int, const char*> matches[] = { { 7, "07" }, { 123, "23" }, { -3, "97" } };
    for (const auto& [match, shown] : matches) {
        scene.root()->setProperty("match", match);
        EXPECT_EQ(textOf(scene, "matchText"), QLatin1String(shown)) << match;
    }
}

TEST(TandrelAuthorizeSheet, EachFlagDisablesOnlyItsOwnButton)
{
    // The counters sit on an outer Item because the handlers reach them through parent, which is
    // the item around the sheet.
    QuickScene scene(R"(Item {
        width: 500; height: 800
        property int approved: 0
        property int denied: 0
        TandrelAuthorizeSheet {
            objectName: "sheet"; width: 500; client: "Claude"; account: "a@example.com"
            onApprove: function () { parent.approved++ }
            onDeny: function () { parent.denied++ }
        }
    })",
        500, 800);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* sheetItem = scene.item("sheet");
    QQuickItem* approve = scene.item("button.connectApprove");
    QQuickItem* decline = scene.item("button.connectDecline");
    ASSERT_TRUE(approve && decline);
    // Both clicks come first, while both buttons are enabled; the separate counters show that
    // neither button fires the other's handler.
    scene.click(approve);
    scene.click(decline);
    EXPECT_EQ(scene.root()->property("approved").toInt(), 1);
    EXPECT_EQ(scene.root()->property("denied").toInt(), 1);

    sheetItem->setProperty("canDeny", false);
    EXPECT_TRUE(approve->isEnabled());
    EXPECT_FALSE(decline->isEnabled());
    // The first flag is restored before the second is cleared. Otherwise both buttons would be
    // disabled and the checks could not tell which flag did it.
    sheetItem->setProperty("canDeny", true);
    sheetItem->setProperty("canApprove", false);
    EXPECT_FALSE(approve->isEnabled());
    EXPECT_TRUE(decline->isEnabled());
    EXPECT_GE(decline->height(), 34);
}

TEST(TandrelAuthorizeSheet, PasscodeApprovesUnderTheLock)
{
    QuickScene scene(sheet("biometry: \"passcode\""), 500, 800);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* approve = scene.item("button.connectApprove");
    // Looked up inside the button rather than in the whole scene, since both buttons have a child
    // named "text".
    EXPECT_EQ(QuickScene::item(approve, "symbol")->property("name").toString(), "lock");
    EXPECT_EQ(QuickScene::item(approve, "text")->property("text").toString(), "Approve with passcode");
    EXPECT_EQ(QuickScene::item(scene.item("button.connectDecline"), "text")->property("text").toString(), "Decline");
}

TEST(TandrelAuthorizeSheet, AnEmptyListStillHasItsCardAndLongTextsWrap)
{
    QuickScene scene("TandrelAuthorizeSheet { width: 400; client: \"Claude\"; account: \"a@example.com\" }", 400, 1200);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_TRUE(scene.item("abilities")->isVisible());
    EXPECT_GT(scene.item("abilities")->height(), 0);
    // The baseline has to be taken before any long text is set, as the growth check below is
    // measured against it.
    const double shortHeight = scene.root()->implicitHeight();

    const QString longText = QStringLiteral("A remark long enough that it cannot fit on one line of the sheet, however "
                                            "wide the sheet is drawn, and must wrap.");
    for (const char* field : { "note", "notice" })
        scene.root()->setProperty(field, longText);
    // The title and the consent line have no text set here; the longer client name is what pushes
    // them past one line.
    scene.root()->setProperty("client", QStringLiteral("An agent with a very long name indeed"));
    const char* const wrapping[] = { "noteText", "notice", "title", "consent" };
    // The texts wrap once the next layout pass has run, however long the machine takes to get to it.
    EXPECT_TRUE(QuickScene::waitUntil([&] {
        // Line counts and total height are polled as one condition, so the test does not go on
        // with wrapped texts in a sheet that has not grown yet.
        return std::all_of(std::begin(wrapping), std::end(wrapping), [&](const char* name) {
            return scene.item(QLatin1String(name))->property("lineCount").toInt() > 1;
        }) && scene.root()->implicitHeight() > shortHeight + 40;
    })) << "the long texts never wrapped";
    // Several lines alone do not prove that everything shows: a text can wrap and still be cut off
    // or elided, which is what truncated reports.
    for (const char* name : wrapping)
        EXPECT_FALSE(scene.item(QLatin1String(name))->property("truncated").toBool()) << name;
}

TEST(TandrelAuthorizeSheet, TheMatchDigitsShareOneWidth)
{
    QuickScene scene(sheet("match: 42"), 500, 800);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    // Measures the font the item really uses, including whatever the sheet sets on it, rather than
    // one built here.
    const QFont font = scene.item("matchText")->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), 44);
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // Each digit is compared with the zero, so equal advances throughout mean the number keeps its
    // width whatever its digits are.
    for (char digit = '1'; digit <= '9'; ++digit)
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << digit;
}

TEST(TandrelConnectedResult, SaysWhereTheAgentConnectedAndIsDone)
{
    QuickScene scene(R"(Item {
        width: 500; height: 500
        property int done: 0
        TandrelConnectedResult { width: 500; client: "Claude"; deviceOnly: true; deviceName: "this iPhone"; onDone: function () { parent.done++ } }
    })",
        500, 500);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_EQ(textOf(scene, "sentence"), "Connected. Claude can now use your iCloud through this iPhone.");
    // The item named "done" is the button, while the root property of the same name is the click
    // counter read below.
    QQuickItem* done = scene.item("done");
    EXPECT_EQ(QuickScene::item(done, "text")->property("text").toString(), "Done");
    scene.click(done);
    EXPECT_EQ(scene.root()->property("done").toInt(), 1);
}

TEST(TandrelConnectChoice, RecommendsTheAppAndRunsEachChoice)
{
    QuickScene scene(R"(Item {
        width: 500; height: 300
        property string chosen
        TandrelConnectChoice { width: 500; appDetail: "One tap"; onApp: function () { parent.chosen += "app " } onWithoutApp: function () { parent.chosen += "code" } }
    })",
        500, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_TRUE(QuickScene::item(scene.item("withApp"), "recommendedBorder")->isVisible());
    EXPECT_FALSE(QuickScene::item(scene.item("withoutApp"), "recommendedBorder")->isVisible());
    scene.click(scene.item("withApp"));
    scene.click(scene.item("withoutApp"));
    // The string records order as well as count. Running the first handler twice would read "app
    // app code", and swapped handlers would read "codeapp ".
    EXPECT_EQ(scene.root()->property("chosen").toString(), "app code");
}

} // namespace
