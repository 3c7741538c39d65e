/*
 * Checks WidgetDialogs against real Qt dialogs. Each test starts a task with choose() or ask(),
 * uses shown() to run events until the dialog is on screen, inspects it, and then answers it as a
 * person would. The answer reaches a local optional through then(), and waitFor runs events until
 * it is set.
 */
#include "Tandrel/Kit/Dialogs.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A widget dialog is slow to build under the sanitizers on a busy machine.
template <typename Dialog>
Dialog* shown()
{
    // Looks through the top-level widgets until a visible one has the wanted type, and gives null
    // after 15 seconds. The visibility check passes over a dialog that has been answered but not
    // yet deleted.
    Dialog* found = nullptr;
    WindowHarness::waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    }, 15000);
    return found;
}

} // namespace

// The panel opens without a nested event loop: the task waits while the events go on, and the
// person's answer finishes it.
TEST(WidgetDialogs, APanelIsSetUpAsAskedAndAnswersTheChosenFile)
{
    QTemporaryDir folder;
    // The file is created for real because the panel accepts only existing files.
    const QString file = folder.filePath("export.csv");
    QFile(file).open(QIODevice::WriteOnly);
    WidgetDialogs dialogs;
    Dialogs::Panel panel { Dialogs::Panel::Choose::file, "Check a Passwords export", "Pick the file.", "Check Passwords",
        { "*.csv", "*.txt" } };
    // The outer optional tells whether the task has ended, the inner one whether a file was
    // chosen. A cancelled panel therefore gives a set outer value that holds nullopt.
    std::optional<std::optional<QString>> chosen;
    const auto record = [&](std::optional<QString> path) { chosen = std::move(path); };
    auto choosing = dialogs.choose(panel).then(record);
    QFileDialog* dialog = shown<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(dialog->windowTitle(), "Check a Passwords export");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Check Passwords");
    // Both patterns go into a single filter, so CSV and text files are listed together.
    EXPECT_EQ(dialog->nameFilters(), QStringList { "(*.csv *.txt)" });
    QStringList labels;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Pick the file.")) << labels.join(" | ").toStdString();
    dialog->setDirectory(folder.path());
    dialog->selectFile(file);
    // QFileDialog makes accept() protected, but it is public in QDialog. The call is virtual, so
    // the file dialog's own version still runs and checks the selection.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(WindowHarness::waitFor([&] { return chosen.has_value(); }, 15000));
    ASSERT_TRUE(*chosen);
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link, which gives one file two spellings.
    EXPECT_EQ(QFileInfo(**chosen).canonicalFilePath(), QFileInfo(file).canonicalFilePath());

    panel = Dialogs::Panel {};
    panel.prompt = "Share with your AI agent";
    // Without this the wait below would end at once on the first panel's answer.
    chosen.reset();
    // Started from another folder, the panel still opens in the home folder.
    const QString startedIn = QDir::currentPath();
    QDir::setCurrent(folder.path());
    auto choosingAgain = dialogs.choose(panel).then(record);
    dialog = shown<QFileDialog>();
    // Restored before the assertion, since a failed ASSERT leaves the test and later tests would
    // then run in a folder that has been deleted.
    QDir::setCurrent(startedIn);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(QDir::homePath()).absolutePath()) << "it opens in the home folder";
    dialog->reject();
    ASSERT_TRUE(WindowHarness::waitFor([&] { return chosen.has_value(); }, 15000));
    EXPECT_EQ(*chosen, std::nullopt);
}

TEST(WidgetDialogs, AnAlertsFirstButtonIsTheDefaultAndItsLastTheEscape)
{
    WidgetDialogs dialogs;
    // Each button needs a dialog of its own, as a press closes it. The answer is the button's
    // position in the list: 0 for "Move to Trash", 1 for "Keep It".
    for (const int pressed : { 0, 1 }) {
        std::optional<std::optional<int>> answer;
        auto asking = dialogs.ask({ "Move the export to the Trash?", "It holds passwords.", { "Move to Trash", "Keep It" } })
                          .then([&](std::optional<int> pressedButton) { answer = pressedButton; });
        QMessageBox* box = shown<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Move the export to the Trash?");
        EXPECT_EQ(box->informativeText(), "It holds passwords.");
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), "Move to Trash");
        ASSERT_NE(box->escapeButton(), nullptr);
        EXPECT_EQ(qobject_cast<QPushButton*>(box->escapeButton())->text(), "Keep It");
        (pressed == 0 ? box->defaultButton() : qobject_cast<QPushButton*>(box->escapeButton()))->click();
        ASSERT_TRUE(WindowHarness::waitFor([&] { return answer.has_value(); }, 15000));
        EXPECT_EQ(*answer, pressed);
    }
}
