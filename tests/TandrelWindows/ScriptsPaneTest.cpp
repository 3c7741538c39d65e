/*
 * Drives the Scripts pane and its editor sheet in a harness window and checks what reaches the
 * library, the activity log and the screen. Tests usually save scripts first, call open(), then
 * edit through the editor model or with clicks and keys. A successful save closes the sheet, while
 * a refused one leaves it open with an error. Pane and tests share the harness's model, so library
 * and log can be read right after a save, but drawn rows and sheet items need the event loop to
 * run first. The last tests compare colours, font and pixels in the light and dark appearances.
 */
#include "MacKit/Scripts/ScriptLibrary.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Panes/ScriptsPaneModel.h"
#include "TandrelDesign/Appearance.h"
#include "TandrelDesign/TandrelColor.h"
#include "support/Await.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Starts from a new draft so that fields not set here keep their defaults. The source is made from
// the name, so script("Backup") returns "Backup" and two scripts never share a text unless they
// share a name.
SavedScript script(const QString& name, QStringList inputs = {})
{
    SavedScript made = ScriptEditorModel::newScript();
    made.name = name;
    made.summary = "Does " + name;
    made.source = "return \"" + name + "\"";
    made.language = ScriptGuard::Language::javascript;
    made.inputs = std::move(inputs);
    return made;
}

// The Scripts pane drawn over the harness's model, with the scripts a test saved before it opened.
class ScriptsPaneTest : public testing::Test {
protected:
    ScriptLibrary& library() { return harness.model().library(); }
    // Has to run before scripts(), editor(), sheetItem() and rows(), which all go through pane. A
    // failed load ends only this function, leaving pane null for the rest of the test.
    void open()
    {
        pane = harness.load("ScriptsPane { width: 720; height: 700 }", 720, 700);
        ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    }
    ScriptsPaneModel* scripts() const { return pane->property("model").value<ScriptsPaneModel*>(); }
    // Null while no sheet is open, which is how the tests tell that a save, delete or cancel
    // closed it.
    ScriptEditorModel* editor() const { return scripts()->editing(); }
    ScriptEditorModel* edit(const QString& name)
    {
        scripts()->edit(name);
        return editor();
    }
    QStringList names()
    {
        QStringList listed;
        for (const SavedScript& saved : library().all())
            listed << saved.name;
        return listed;
    }
    // Prepending turns the order of entries() round. Each line is the kind and the text, such as
    // "setting: Saved script “ A ”".
    QStringList lines()
    {
        QStringList texts;
        for (const auto& entry : harness.model().log().entries())
            texts.prepend(ActivityLog::toWire(entry.kind) + ": " + entry.text);
        return texts;
    }
    // Searches from the window rather than the pane, and gives null while the sheet is not there,
    // so callers wait for a result after opening it.
    QQuickItem* sheetItem(const char* name) const { return WindowHarness::find(pane->window(), name); }
    // The rows' names and whether each shows its "Always allowed" pill.
    QStringList rows() const
    {
        QStringList shown;
        for (QQuickItem* row : WindowHarness::findAll(pane, "scriptRow")) {
            // Each row must contain the pill even when it is not allowed, since its visibility is
            // read without a null check.
            shown << WindowHarness::find(row, "scriptName")->property("text").toString()
                    + (WindowHarness::find(row, "alwaysAllowedPill")->isVisible() ? " (always allowed)" : "");
        }
        return shown;
    }

    WindowHarness harness;
    QQuickItem* pane = nullptr;
};

} // namespace

TEST_F(ScriptsPaneTest, TheFooterFollowsTheTerminalSwitch)
{
    open();
    QQuickItem* footer = WindowHarness::find(WindowHarness::find(pane, "scriptsFooter"), "footerText");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->property("text"), "Scripts never run shell commands and never touch Keychain Access, Passwords, Wallet, "
                                        "System Settings, password managers or Tandrel itself, whatever is approved.");
    // The switch changes while the pane is open, and the same footer item must then drop its words
    // about shell commands without a reload.
    ASSERT_TRUE(awaitTask(harness.model().settings().set(MacSettings::Switch::terminal, true, harness.model().log(),
        LocalAuthentication::answering(true))));
    EXPECT_EQ(footer->property("text"), "Scripts never touch Keychain Access, Passwords, Wallet, System Settings, password "
                                        "managers or Tandrel itself, whatever is approved.");
}

TEST_F(ScriptsPaneTest, TheSwitchStoresTheAgentScriptsSwitch)
{
    open();
    QQuickItem* control = WindowHarness::find(pane, "switch.Scripts written by your AI agent");
    ASSERT_NE(control, nullptr);
    WindowHarness::click(control);
    // The click only starts the change, so the test waits until the setting is stored before it
    // reads the control.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return harness.model().settings().agentScripts(); }));
    EXPECT_EQ(control->property("isOn"), true);
}

TEST_F(ScriptsPaneTest, AnEmptyLibraryOffersANewScriptInItsOwnRow)
{
    open();
    QQuickItem* none = WindowHarness::find(pane, "noScripts");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(WindowHarness::find(none, "line0")->property("text"), "No saved scripts yet");
    EXPECT_EQ(WindowHarness::find(none, "line1")->property("text"), "Save one here and your AI agent can run it by name.");
    WindowHarness::click(WindowHarness::find(none, "newScript"));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->title(), "New script");
    EXPECT_EQ(editor()->language(), "applescript");
    // The editor model exists as soon as the button is clicked; the sheet drawn for it may come
    // later.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return sheetItem("ScriptEditor") != nullptr; }));
    EXPECT_EQ(sheetItem("editorTitle")->property("text"), "New script");
    EXPECT_FALSE(sheetItem("deleteScript")->isVisible()) << "nothing to delete yet";
}

TEST_F(ScriptsPaneTest, ThePillShowsWhileTheDecisionHoldsAndAChangedSourceDropsIt)
{
    library().save(script("Backup"));
    library().save(script("Archive"));
    library().setAlwaysAllow(true, "Backup");
    open();
    // Backup was saved first, yet Archive is listed first: the rows don't follow the order of
    // saving.
    EXPECT_EQ(rows(), (QStringList { "Archive", "Backup (always allowed)" }));

    ScriptEditorModel* editing = edit("Backup");
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->title(), "Edit script");
    // The saved source was return "Backup". The decision was made for that text, so a different
    // one must not inherit it.
    editing->setSource("return 2");
    editing->save();
    // Lets pending events run so that the rows are up to date before they are read.
    WindowHarness::wait(0);
    EXPECT_EQ(rows(), (QStringList { "Archive", "Backup" }));
}

TEST_F(ScriptsPaneTest, SaveNeedsANameBeyondBlanksAndKeepsTheNameAsTyped)
{
    open();
    scripts()->newScript();
    ScriptEditorModel* editing = editor();
    // With a source in place, the name is the only thing left that can hold canSave() back.
    editing->setSource("return 1");
    for (const char* blank : { "", "   ", " \t " }) {
        editing->setName(blank);
        EXPECT_FALSE(editing->canSave()) << blank;
    }
    // Blanks around a name count only when deciding whether it is empty. The stored name, the log
    // line and the row all keep them.
    editing->setName(" A ");
    EXPECT_TRUE(editing->canSave());
    editing->save();
    EXPECT_EQ(names(), QStringList { " A " });
    EXPECT_EQ(lines(), QStringList { "setting: Saved script “ A ”" });
    EXPECT_EQ(editor(), nullptr) << "the sheet closed";
    WindowHarness::wait(0);
    EXPECT_EQ(rows(), QStringList { " A " });
}

TEST_F(ScriptsPaneTest, TheInputsAreTheTrimmedNamesBetweenCommas)
{
    // The first case splits into " a", " ", "b ", "" and " c "; trimming and dropping the empty
    // parts leaves a, b and c. Blanks inside a name stay, as in "first name".
    const struct {
        QString typed;
        QStringList inputs;
    } cases[] = {
        { " a, ,b ,, c ", { "a", "b", "c" } },
        { ", , ,", {} },
        { "\tfirst name\t,last", { "first name", "last" } },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptEditorModel::inputsFrom(c.typed), c.inputs) << c.typed.toStdString();

    library().save(script("Mail", { "a", "b" }));
    open();
    ScriptEditorModel* editing = edit("Mail");
    EXPECT_EQ(editing->inputsText(), "a, b");
    // Goes through the same parsing on save: the empty part between the two commas disappears,
    // leaving x and y.
    editing->setInputsText(" x ,, y");
    editing->save();
    EXPECT_EQ(library().all().at(0).inputs, (QStringList { "x", "y" }));
}

TEST_F(ScriptsPaneTest, NamesAreUniqueIgnoringCaseAndARenameReplacesTheOldEntry)
{
    library().save(script("Backup"));
    library().save(script("Archive"));
    open();

    scripts()->newScript();
    // Differs from the saved "Backup" only in case, which is enough for the save to be refused.
    editor()->setName("backup");
    editor()->setSource("return 1");
    editor()->save();
    ASSERT_NE(editor(), nullptr) << "refused, so the sheet stays";
    EXPECT_EQ(editor()->error(), "A script named “backup” already exists.");
    EXPECT_EQ(editor()->name(), "backup") << "the draft is kept";
    editor()->cancel();

    // Renaming onto another script's name is refused as well. The sheet stays open with the draft,
    // so the next name can be set on the same editor.
    edit("Backup")->setName("Archive");
    editor()->save();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->error(), "A script named “Archive” already exists.");
    editor()->setName("Nightly backup");
    editor()->save();
    EXPECT_EQ(editor(), nullptr);
    // "Backup" is gone, so the rename replaced the entry instead of adding a second one.
    EXPECT_EQ(names(), (QStringList { "Archive", "Nightly backup" }));
    // Just one line: neither the two refused saves, the cancel nor the scripts saved directly into
    // the library are logged.
    EXPECT_EQ(lines(), QStringList { "setting: Saved script “Nightly backup”" });
}

TEST_F(ScriptsPaneTest, TheGuardsRefusalShowsInTheSheet)
{
    open();
    scripts()->newScript();
    editor()->setName("Empty");
    // No source was set, so the refusal is about the script's text and not its name.
    editor()->save();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->error(), "The script is empty, so there is nothing to save or run.");
    // The error is in the model at once, but the notice has to be drawn first. The null check
    // comes before isVisible() because the item may not exist yet.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return sheetItem("editorNotice") && sheetItem("editorNotice")->isVisible(); }));
    EXPECT_EQ(WindowHarness::find(sheetItem("editorNotice"), "noticeText")->property("text"), editor()->error());
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(lines(), QStringList());
}

TEST_F(ScriptsPaneTest, DeletingRemovesTheScriptAndAFailedDeleteKeepsTheSheetOpen)
{
    library().save(script("Backup"));
    library().save(script("Archive"));
    open();
    edit("Archive")->remove();
    EXPECT_EQ(editor(), nullptr);
    WindowHarness::wait(0);
    EXPECT_EQ(rows(), QStringList { "Backup" });

    // The support folder turns into a file: the library can no longer write.
    const QString support = library().path().section(u'/', 0, -2);
    // The folder is the library's path without its last part. A plain file put in its place makes
    // writing fail whatever rights the test runs with, which taking away write permission would
    // not do for root.
    ASSERT_TRUE(QDir(support).removeRecursively());
    QFile blocker(support);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The script can still be opened with the folder gone, because the library goes on listing it.
    ScriptEditorModel* editing = edit("Backup");
    editing->remove();
    ASSERT_EQ(editor(), editing) << "still open: the script is still there";
    EXPECT_TRUE(editing->error().startsWith("Tandrel couldn't save your scripts")) << editing->error().toStdString();
    // A delete that could not be written must leave the script in the list, or the list would no
    // longer match what the sheet says.
    EXPECT_EQ(names(), QStringList { "Backup" });
    EXPECT_EQ(lines(), QStringList()) << "deleting is not logged";
}

TEST_F(ScriptsPaneTest, OnTheSheetReturnSavesFromAFieldAddsALineInTheScriptAndEscapeCancels)
{
    open();
    scripts()->newScript();
    QQuickItem* source = nullptr;
    // The assignment inside the condition keeps the item that ended the wait.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return (source = sheetItem("sourceField")) != nullptr; }));
    for (const char* field : { "nameField", "summaryField", "inputsField" })
        EXPECT_NE(WindowHarness::find(sheetItem(field), "fieldFill"), nullptr) << field << " has the capsule look";
    WindowHarness::type(source, "one");
    // In the script field Return is text: "one", Return, "two" gives two lines and the sheet stays
    // open. From the name field below, the same key saves and closes.
    QTest::keyClick(pane->window(), Qt::Key_Return);
    WindowHarness::type(source, "two");
    EXPECT_EQ(editor()->source(), "one\ntwo");
    WindowHarness::type(sheetItem("nameField"), "Lines");
    QTest::keyClick(pane->window(), Qt::Key_Return);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(names(), QStringList { "Lines" });
    EXPECT_EQ(library().all().at(0).source, "one\ntwo");

    scripts()->edit("Lines");
    ASSERT_TRUE(WindowHarness::waitFor([&] { return sheetItem("nameField") != nullptr; }));
    WindowHarness::type(sheetItem("nameField"), " renamed");
    // Escape drops the changed name; the library must still hold "Lines" alone.
    QTest::keyClick(pane->window(), Qt::Key_Escape);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return editor() == nullptr; }));
    EXPECT_EQ(names(), QStringList { "Lines" }) << "cancelled: nothing changed";
    // The sheet's item is waited for separately from the model, since editor() being null does not
    // yet mean that the item has left the window.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return sheetItem("ScriptEditor") == nullptr; }));
}

// The script reads in both appearances: the text colour of the appearance (light on dark), the
// system's monospaced face at the callout size, on the fill and hairline of the other fields.
TEST_F(ScriptsPaneTest, TheScriptIsMonospacedOnAFieldInTheAppearancesTextColour)
{
    // The appearance is shared by the whole process. Resetting it in a destructor also covers an
    // assertion that leaves the test early, so the next test starts in light.
    struct BackToLight {
        ~BackToLight() { Appearance::instance()->setDark(false); }
    } backToLight;
    library().save(script("Tidy"));
    open();
    edit("Tidy");
    QQuickItem* source = nullptr;
    ASSERT_TRUE(WindowHarness::waitFor([&] { return (source = sheetItem("sourceField")) != nullptr; }));
    EXPECT_NE(WindowHarness::find(source, "fieldFill"), nullptr);
    EXPECT_NE(WindowHarness::find(source, "fieldBorder"), nullptr);
    const QFont font = source->property("font").value<QFont>();
    // Asks about the font actually in use, not the family requested, because a missing family is
    // replaced by another that may not be monospaced.
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << font.family().toStdString();
    EXPECT_EQ(font.pixelSize(), 12);
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::instance()->setDark(dark);
        WindowHarness::wait(0);
        const QColor colour = source->property("color").value<QColor>();
        EXPECT_EQ(colour, TandrelColor::text.resolve(dark));
        // Lightness runs from 0 to 255, so the text must be above 128 in dark and at most 128 in
        // light. This would catch one colour being used for both, which the comparison above would
        // let through.
        EXPECT_EQ(colour.lightness() > 128, dark) << qPrintable(colour.name());
    }
}

// The scroll view's top edge covers only what is scrolled under it: at rest the first card lies
// whole inside the view and shows exactly as it does with the view's clip and edge fade taken away.
TEST_F(ScriptsPaneTest, AtRestTheEditorsTopEdgeLeavesItsFirstCardWhole)
{
    struct BackToLight {
        ~BackToLight() { Appearance::instance()->setDark(false); }
    } backToLight;
    open();
    scripts()->newScript();
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(WindowHarness::waitFor([&] { return (sheet = sheetItem("ScriptEditor")) != nullptr; }));
    QQuickItem* scroller = WindowHarness::find(sheet, "paneScroller");
    const std::vector<QQuickItem*> cards = WindowHarness::findAll(sheet, "card");
    ASSERT_TRUE(scroller && !cards.empty());
    QQuickItem* fade = nullptr;
    // The fade is a sibling of the scroller and is found by the start of its class name, since QML
    // adds a generated ending to the names of its types.
    for (QQuickItem* child : scroller->parentItem()->childItems()) {
        if (QString::fromLatin1(child->metaObject()->className()).startsWith("TandrelEdgeFade"))
            fade = child;
    }
    ASSERT_NE(fade, nullptr);
    // Gives an item's place in the window, rounded outwards to whole pixels: edges at 10.4 and
    // 20.2 become 10 and 21, so no partly covered row is cut off.
    const auto box = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect(); };
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::instance()->setDark(dark);
        WindowHarness::wait(50);
        // Only at offset 0 is nothing scrolled under the edge, so the comparison means something
        // only there.
        ASSERT_EQ(scroller->property("contentY").toReal(), 0);
        const QRect card = box(cards.front());
        EXPECT_GE(card.top(), box(scroller).top());
        // Taken with the clip and the fade in place; the second picture has neither. Both are
        // cropped to the same card, so changes elsewhere in the window don't count.
        const QImage atRest = WindowHarness::grab(pane->window()).copy(card);
        scroller->setClip(false);
        fade->setVisible(false);
        const QImage bare = WindowHarness::grab(pane->window()).copy(card);
        // Put back before the next round, or the dark picture at rest would be taken without them
        // and the comparison would prove nothing.
        scroller->setClip(true);
        fade->setVisible(true);
        EXPECT_TRUE(atRest == bare) << "something covers or cuts the first card";
    }
}
